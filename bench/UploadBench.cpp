// velk-bench-upload: the agent's two upload exchanges, each from a file on disk, against a plain libcurl program
// doing the same work in the same run (velk-request-peer): the multipart form, its fields then the file, and the
// PUT to a signed address, at 1, 16, 64 and 256 MB, to a local server that discards the body. Each upload runs
// in a process of its own, so each side's peak memory is its own. Goals: within 1.1 x the program's time, and a
// peak memory that does not grow with the file (under 32 MiB).
//
// Both sides do the same work in their process, in the same shape: the calling thread hands each request to a
// network thread that sleeps until then and makes the transfer. The upload-token request comes first, then the
// upload, of which only the upload is timed (so neither side's first request, with its cold code and first
// allocations, is in the figure), from the call that hands it over to its reply read on another thread: the agent's
// completion, called on its completions' thread after it parsed the reply, and the program's waiting thread, which
// parses it likewise (the multipart reply; the PUT's is not parsed). The ratio is the median of per-pair ratios; the
// pairs alternate which side goes first. A 1 MB upload takes about 2 ms, where the noise of a shared machine is as
// large as the difference worth seeing, so that size gets many more (cheap) pairs.
//
// Run without arguments. `--multipart FILE URL [COUNT]` and `--put FILE URL [COUNT]` are the agent's side: the
// token request, then COUNT uploads (one by default) one after another, printing each exchange's seconds from
// the call to its completion (many in one process let a whole-process timer see the uploads past the start-up).
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <optional>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include <velk/agent/AppManager.hpp>
#include <velk/agent/MultipartUpload.hpp>
#include <velk/base/Console.hpp>
#include <velk/base/URL.hpp>
#include <velk/base/Value.hpp>
#include <velk/net/URLSession.hpp>
#include "support/BenchTable.hpp"
#include "support/DiscardServer.hpp"
#include "support/ProcessRun.hpp"

using namespace velk;
using bench::BenchTable;
using bench::ProcessRun;

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr int kSizesMB[] = {1, 16, 64, 256};
constexpr int kRounds = 61;
constexpr int kSmallRounds = 151;
constexpr double kTimeGoal = 1.1;
constexpr double kPeakGoalMiB = 32;
constexpr const char* kMimeType = "video/mp4";
constexpr const char* kFileName = "screenRecording.mp4";
const MultipartUpload::Identity kIdentity{"bench", "bench", "1"};

int roundsFor(int sizeMB) { return sizeMB <= 1 ? kSmallRounds : kRounds; }

// Waits for one completion's outcome, and keeps when the completion was called: the agent's exchange ends
// there, not when this thread wakes up to see it.
class Outcome {
public:
    void set(bool success) {
        const auto now = Clock::now();
        std::lock_guard lock(mutex_);
        success_ = success;
        calledAt_ = now;
        done_.notify_all();
    }
    bool wait() {
        std::unique_lock lock(mutex_);
        done_.wait(lock, [&] { return success_.has_value(); });
        return *std::exchange(success_, std::nullopt);
    }
    Clock::time_point calledAt() const { return calledAt_; }

private:
    std::mutex mutex_;
    std::condition_variable done_;
    std::optional<bool> success_;
    Clock::time_point calledAt_;
};

// Uploads through the agent's own code after its token request; each one's seconds from the call to the
// completion, or none when one fails.
std::optional<std::vector<double>> agentUploads(bool multipart, const std::string& file, const std::string& url,
                                                int count) {
    base::console().setEnabled(false);
    Outcome outcome;
    const auto finished = [&](bool success) { outcome.set(success); };
    // The agent asks for an upload token (or a signed address) on the same session just before it uploads.
    AppManager& app = AppManager::shared();
    app.requestTempToken(kMimeType, kFileName, url, kIdentity.orgId, kIdentity.proId, kIdentity.version,
                         [&](std::optional<TempTokenResponseModel>, std::string, bool ok) { finished(ok); });
    outcome.wait();
    const std::string fileAddress = base::URL::fileURL(file).absoluteString();
    std::vector<double> seconds;
    for (int upload = 0; upload < count; ++upload) {
        const auto start = Clock::now();
        if (multipart) {
            MultipartUpload::upload(url, "token", file, kFileName, kMimeType, kIdentity,
                                    [&](std::optional<std::string>, std::string, bool ok) { finished(ok); });
        } else {
            app.uploadMediaFile(base::Value::object(), fileAddress, url, kMimeType, kFileName,
                                [&](bool ok, std::string) { finished(ok); });
        }
        if (!outcome.wait()) return std::nullopt;
        seconds.push_back(std::chrono::duration<double>(outcome.calledAt() - start).count());
    }
    return seconds;
}

struct Sample {
    double seconds;
    double peakMiB;
};

// Our side: this program in its agent mode.
std::optional<Sample> runOurs(const std::string& self, bool multipart, const std::string& file, const std::string& url) {
    const ProcessRun run = ProcessRun::run({self, multipart ? "--multipart" : "--put", file, url});
    double seconds = 0;
    if (run.exitCode != 0 || std::sscanf(run.output.c_str(), "%lf", &seconds) != 1) return std::nullopt;
    return Sample{seconds, run.peakMiB};
}

// The program's side: the same token request first (as the agent makes it), then the upload, timed from the upload
// handed to its network thread to the reply read on the waiting thread.
std::optional<Sample> runPeer(bool multipart, const std::string& file, const std::string& url) {
    const base::Value token =
        AppManager::tempTokenParameters(kMimeType, kFileName, kIdentity.orgId, kIdentity.proId, kIdentity.version);
    std::vector<std::string> command = {VELK_REQUEST_PEER, multipart ? "multipart" : "put", file, url,
                                        url + std::string(AppManager::kTempTokenPath),
                                        base::writeJSON(token).value_or("{}"), kMimeType};
    if (multipart) {
        command.push_back(kFileName);
        for (const auto& [name, value] : MultipartUpload::formFields(kIdentity, "token", kFileName, kMimeType)) {
            command.push_back(name + "=" + value);
        }
    }
    const ProcessRun run = ProcessRun::run(command);
    double seconds = 0;
    if (run.exitCode != 0 || std::sscanf(run.output.c_str(), "%lf", &seconds) != 1) return std::nullopt;
    return Sample{seconds, run.peakMiB};
}

void writeFile(const fs::path& path, std::size_t bytes) {
    std::ofstream out(path, std::ios::binary);
    std::mt19937_64 random(bytes);
    std::vector<std::uint64_t> chunk(1 << 17);
    for (std::size_t written = 0; written < bytes; written += chunk.size() * 8) {
        for (auto& word : chunk) word = random();
        out.write(reinterpret_cast<const char*>(chunk.data()),
                  static_cast<std::streamsize>(std::min(bytes - written, chunk.size() * 8)));
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 4 || argc == 5) {
        const int count = argc == 5 ? std::atoi(argv[4]) : 1;
        if (count < 1) return 1;
        const auto seconds = agentUploads(std::string(argv[1]) == "--multipart", argv[2], argv[3], count);
        if (!seconds) return 1;
        for (double each : *seconds) std::printf("%.6f\n", each);
        return 0;
    }
    bench::DiscardServer server(R"({"s3Url":"https://store.example/bench.mp4"})");
    if (server.baseURL().empty()) {
        std::fprintf(stderr, "velk-bench-upload: the local server did not start\n");
        return 1;
    }
    std::string folder = (fs::temp_directory_path() / "velk-bench-upload-XXXXXX").string();
    if (!::mkdtemp(folder.data())) {
        std::fprintf(stderr, "velk-bench-upload: cannot create a temporary folder\n");
        return 1;
    }
    struct Cleanup {
        fs::path folder;
        ~Cleanup() {
            std::error_code ignored;
            fs::remove_all(folder, ignored);
        }
    } cleanup{folder};
    const std::string self = fs::canonical("/proc/self/exe").string();
    const std::string url = server.baseURL() + "/storage/upload";

    std::printf("Uploads from a file to a local server that discards the body, each after a token request in the same\n"
                "process; medians of %d interleaved pairs at 1 MB, %d at the larger sizes\n",
                kSmallRounds, kRounds);
    bool ran = true;
    for (int sizeMB : kSizesMB) {
        const fs::path file = fs::path(folder) / ("upload-" + std::to_string(sizeMB) + "MB.bin");
        writeFile(file, static_cast<std::size_t>(sizeMB) << 20);
        for (bool multipart : {true, false}) {
            std::vector<double> ratios, ourTimes, peerTimes, ourPeaks, peerPeaks;
            for (int round = 0; round < roundsFor(sizeMB); ++round) {
                std::optional<Sample> ours, peer;
                if (round % 2 == 0) {
                    ours = runOurs(self, multipart, file.string(), url);
                    peer = runPeer(multipart, file.string(), url);
                } else {
                    peer = runPeer(multipart, file.string(), url);
                    ours = runOurs(self, multipart, file.string(), url);
                }
                if (!ours || !peer) {
                    std::printf("%s %d MB: the %s upload failed\n", multipart ? "multipart" : "PUT", sizeMB,
                                ours ? "program's" : "agent's");
                    ran = false;
                    break;
                }
                ratios.push_back(ours->seconds / peer->seconds);
                ourTimes.push_back(ours->seconds);
                peerTimes.push_back(peer->seconds);
                ourPeaks.push_back(ours->peakMiB);
                peerPeaks.push_back(peer->peakMiB);
            }
            if (ratios.empty()) continue;
            const std::string what = std::string(multipart ? "multipart upload " : "PUT upload ") +
                                     std::to_string(sizeMB) + " MB";
            const double ratio = BenchTable::median(ratios);
            BenchTable::add({what + " time", BenchTable::seconds(BenchTable::median(ourTimes)),
                             BenchTable::seconds(BenchTable::median(peerTimes)), ratio, "ratio <= 1.10",
                             ratio <= kTimeGoal});
            const double ourPeak = BenchTable::median(ourPeaks), peerPeak = BenchTable::median(peerPeaks);
            BenchTable::add({what + " peak memory", BenchTable::mebibytes(ourPeak), BenchTable::mebibytes(peerPeak),
                             ourPeak / peerPeak, "ours < 32 MiB", ourPeak < kPeakGoalMiB});
        }
        fs::remove(file);
    }
    return ran ? 0 : 1;
}
