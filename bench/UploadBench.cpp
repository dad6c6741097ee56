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
// pairs alternate which side goes first. The rows take their pairs in turn, one pair of each a round, so a spell of
// a busy machine falls on every row alike. Uploads on a busy machine vary by a factor of two from one to the next, so
// a row goes on past its least number of pairs until the 95 % interval of its ratio, taken over batches of pairs
// (BenchTable::settled), lies wholly on one side of the goal, or it reaches its most. A 1 MB upload takes about
// 1 ms, where that noise is as large as the difference worth seeing, so that size starts with more (cheap) pairs.
//
// Run without arguments. `--multipart FILE URL [COUNT]` and `--put FILE URL [COUNT]` are the agent's side: the
// token request, then COUNT uploads (one by default) one after another, printing each exchange's seconds from
// the call to its completion (many in one process let a whole-process timer see the uploads past the start-up).
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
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

// Each size's least and most pairs.
struct Size {
    int megabytes;
    int least;
    int most;
};
constexpr Size kSizes[] = {{1, 151, 601}, {16, 61, 401}, {64, 61, 301}, {256, 61, 241}};
constexpr double kTimeGoal = 1.1;
constexpr double kPeakGoalMiB = 32;
constexpr const char* kMimeType = "video/mp4";
constexpr const char* kFileName = "screenRecording.mp4";
const MultipartUpload::Identity kIdentity{"bench", "bench", "1"};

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

// One row's exchange and file, and what its pairs gave so far.
struct Row {
    Row(Size size, bool multipart, fs::path file) : size(size), multipart(multipart), file(std::move(file)) {}

    Size size;
    bool multipart;
    fs::path file;
    std::vector<double> ratios, ourTimes, peerTimes, ourPeaks, peerPeaks;
    bool done = false;

    std::string what() const {
        return std::string(multipart ? "multipart upload " : "PUT upload ") + std::to_string(size.megabytes) + " MB";
    }
};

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
                "process; medians of interleaved pairs, %d to %d at 1 MB and %d to %d at 256 MB\n",
                kSizes[0].least, kSizes[0].most, std::end(kSizes)[-1].least, std::end(kSizes)[-1].most);
    std::vector<Row> rows;
    for (const Size& size : kSizes) {
        const fs::path file = fs::path(folder) / ("upload-" + std::to_string(size.megabytes) + "MB.bin");
        writeFile(file, static_cast<std::size_t>(size.megabytes) << 20);
        for (bool multipart : {true, false}) rows.emplace_back(size, multipart, file);
    }
    bool ran = true;
    for (int round = 0; std::any_of(rows.begin(), rows.end(), [](const Row& row) { return !row.done; }); ++round) {
        for (Row& row : rows) {
            if (row.done) continue;
            std::optional<Sample> ours, peer;
            if (round % 2 == 0) {
                ours = runOurs(self, row.multipart, row.file.string(), url);
                peer = runPeer(row.multipart, row.file.string(), url);
            } else {
                peer = runPeer(row.multipart, row.file.string(), url);
                ours = runOurs(self, row.multipart, row.file.string(), url);
            }
            if (!ours || !peer) {
                std::printf("%s: the %s upload failed\n", row.what().c_str(), ours ? "program's" : "agent's");
                ran = false;
                row.done = true;
                continue;
            }
            row.ratios.push_back(ours->seconds / peer->seconds);
            row.ourTimes.push_back(ours->seconds);
            row.peerTimes.push_back(peer->seconds);
            row.ourPeaks.push_back(ours->peakMiB);
            row.peerPeaks.push_back(peer->peakMiB);
            const int pairs = static_cast<int>(row.ratios.size());
            row.done = pairs >= row.size.most ||
                       (pairs >= row.size.least && BenchTable::settled(row.ratios, kTimeGoal));
        }
    }
    for (const Row& row : rows) {
        if (row.ratios.empty()) continue;
        const std::string what = row.what();
        std::printf("%s: %zu pairs\n", what.c_str(), row.ratios.size());
        const double ratio = BenchTable::median(row.ratios);
        BenchTable::add({what + " time", BenchTable::seconds(BenchTable::median(row.ourTimes)),
                         BenchTable::seconds(BenchTable::median(row.peerTimes)), ratio, "ratio <= 1.10",
                         ratio <= kTimeGoal});
        const double ourPeak = BenchTable::median(row.ourPeaks), peerPeak = BenchTable::median(row.peerPeaks);
        BenchTable::add({what + " peak memory", BenchTable::mebibytes(ourPeak), BenchTable::mebibytes(peerPeak),
                         ourPeak / peerPeak, "ours < 32 MiB", ourPeak < kPeakGoalMiB});
    }
    return ran ? 0 : 1;
}
