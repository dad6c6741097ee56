// velk-bench-upload: upload throughput of a 64 MB file to the local feedback server, as a PUT and as a
// multipart form, through URLSession and through the curl command line in the same run.
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <mutex>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include <velk/base/UUID.hpp>
#include <velk/base/Value.hpp>
#include "devserver/DevServer.hpp"
#include <velk/net/URLSession.hpp>

namespace {

using Clock = std::chrono::steady_clock;
namespace fs = std::filesystem;

constexpr std::size_t kFileSize = 64u << 20;
constexpr int kRounds = 7;
constexpr double kTarget = 0.9;

struct Reply {
    int status = 0;
    std::string body;
    std::string error;
};

class Session {
public:
    velk::net::Completion completion() {
        return [this](std::optional<velk::base::Data> data, std::optional<velk::net::HTTPURLResponse> response,
                      std::optional<velk::base::Error> error) {
            Reply reply{response ? response->statusCode : 0, data.value_or(""), error ? error->description : ""};
            std::lock_guard lock(mutex_);
            slot_ = std::move(reply);
            done_.notify_all();
        };
    }

    Reply send(velk::net::URLRequest request) {
        return run(velk::net::URLSession::shared().dataTask(std::move(request), completion()));
    }
    Reply uploadFile(velk::net::URLRequest request, const std::string& path) {
        return run(velk::net::URLSession::shared().uploadTask(std::move(request), velk::base::URL::fileURL(path),
                                                              completion()));
    }
    Reply uploadData(velk::net::URLRequest request, velk::base::Data body) {
        return run(velk::net::URLSession::shared().uploadTask(std::move(request), std::move(body), completion()));
    }

private:
    // Runs one task and waits for its completion.
    Reply run(const std::shared_ptr<velk::net::URLSessionTask>& task) {
        task->resume();
        std::unique_lock lock(mutex_);
        done_.wait(lock, [&] { return slot_.has_value(); });
        Reply reply = std::move(*slot_);
        slot_.reset();
        return reply;
    }

    std::mutex mutex_;
    std::condition_variable done_;
    std::optional<Reply> slot_;
};

// Runs a program with its arguments (no shell) and returns its exit status and standard output.
std::pair<int, std::string> runProgram(const std::vector<std::string>& arguments) {
    std::vector<char*> argv;
    for (const auto& argument : arguments) {
        argv.push_back(const_cast<char*>(argument.c_str()));
    }
    argv.push_back(nullptr);
    int pipeEnds[2];
    if (::pipe2(pipeEnds, O_CLOEXEC) != 0) {
        return {-1, ""};
    }
    pid_t child = ::fork();
    if (child == 0) {
        // Only async-signal-safe calls until exec: the parent has threads.
        ::dup2(pipeEnds[1], STDOUT_FILENO);
        ::execvp(argv[0], argv.data());
        ::_exit(127);
    }
    ::close(pipeEnds[1]);
    std::string output;
    char buffer[4096];
    ssize_t got;
    while ((got = ::read(pipeEnds[0], buffer, sizeof buffer)) > 0) {
        output.append(buffer, static_cast<std::size_t>(got));
    }
    ::close(pipeEnds[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, output};
}

double megabytesPerSecond(double seconds) {
    return static_cast<double>(kFileSize) / (1024.0 * 1024.0) / seconds;
}

using Upload = std::function<std::optional<double>(int round)>;

// The best of kRounds timings of each client, taken in turns so that both meet the same machine state;
// none for a client whose upload failed.
std::pair<std::optional<double>, std::optional<double>> compare(const Upload& ours, const Upload& curl) {
    std::optional<double> fastest[2];
    bool failed[2] = {false, false};
    for (int round = 0; round < kRounds; ++round) {
        for (int side : {0, 1}) {
            auto seconds = failed[side] ? std::nullopt : (side == 0 ? ours : curl)(round);
            failed[side] = !seconds;
            fastest[side] = seconds ? std::optional(std::min(fastest[side].value_or(*seconds), *seconds)) : std::nullopt;
        }
    }
    return {fastest[0], fastest[1]};
}

double secondsSince(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

std::string multipartBody(const std::string& boundary, const std::vector<std::pair<std::string, std::string>>& fields,
                          const std::string& fileName, const std::string& mimeType, const std::string& bytes) {
    std::string body;
    body.reserve(bytes.size() + 4096);
    for (const auto& [name, value] : fields) {
        body += "--" + boundary + "\r\nContent-Disposition: form-data; name=\"" + name + "\"\r\n\r\n" + value + "\r\n";
    }
    body += "--" + boundary + "\r\nContent-Disposition: form-data; name=\"file\"; filename=\"" + fileName +
            "\"\r\nContent-Type: " + mimeType + "\r\n\r\n";
    body += bytes;
    body += "\r\n--" + boundary + "--\r\n";
    return body;
}

void report(const char* what, std::optional<double> ours, std::optional<double> curl) {
    if (!ours || !curl) {
        std::printf("%-10s  URLSession %s   curl %s\n", what, ours ? "ok" : "FAILED", curl ? "ok" : "FAILED");
        return;
    }
    double ratio = megabytesPerSecond(*ours) / megabytesPerSecond(*curl);
    std::printf("%-10s  URLSession %8.1f MB/s   curl %8.1f MB/s   ratio %.2f (target >= %.2f: %s)\n", what,
                megabytesPerSecond(*ours), megabytesPerSecond(*curl), ratio, kTarget, ratio >= kTarget ? "met" : "missed");
}

// The local feedback server in a child process, so that both clients reach it from outside.
// Started before the parent has threads; it ends when the parent closes its end of the pipe.
class ServerProcess {
public:
    explicit ServerProcess(const std::string& storeDir) {
        int toParent[2];
        int toChild[2];
        if (::pipe2(toParent, O_CLOEXEC) != 0 || ::pipe2(toChild, O_CLOEXEC) != 0) {
            return;
        }
        pid_ = ::fork();
        if (pid_ == 0) {
            ::close(toParent[0]);
            ::close(toChild[1]);
            velk::devserver::DevServer::Options options;
            options.storeDir = storeDir;
            velk::devserver::DevServer server(options);
            std::string address = server.start() ? server.baseURL() : "";
            (void)!::write(toParent[1], address.data(), address.size());
            ::close(toParent[1]);
            char ignored;
            (void)!::read(toChild[0], &ignored, 1);
            server.stop();
            ::_exit(0);
        }
        ::close(toParent[1]);
        ::close(toChild[0]);
        keepAlive_ = toChild[1];
        char address[256];
        ssize_t got = ::read(toParent[0], address, sizeof address);
        ::close(toParent[0]);
        if (got > 0) {
            baseURL_.assign(address, static_cast<std::size_t>(got));
        }
    }
    ~ServerProcess() {
        if (keepAlive_ >= 0) {
            ::close(keepAlive_);
        }
        if (pid_ > 0) {
            ::waitpid(pid_, nullptr, 0);
        }
    }
    // Empty when the server did not start.
    const std::string& baseURL() const { return baseURL_; }

private:
    pid_t pid_ = -1;
    int keepAlive_ = -1;
    std::string baseURL_;
};

}  // namespace

int main() {
    if (runProgram({"curl", "--version"}).first != 0) {
        std::fprintf(stderr, "velk-bench-upload: the curl command line is needed for the comparison\n");
        return 1;
    }
    std::string pattern = (fs::temp_directory_path() / "velk-bench-upload-XXXXXX").string();
    if (!::mkdtemp(pattern.data())) {
        std::fprintf(stderr, "velk-bench-upload: cannot create a temporary folder\n");
        return 1;
    }
    fs::path folder = pattern;
    struct Cleanup {
        fs::path folder;
        ~Cleanup() {
            std::error_code ignored;
            fs::remove_all(folder, ignored);
        }
    } cleanup{folder};
    ServerProcess server((folder / "store").string());
    if (server.baseURL().empty()) {
        std::fprintf(stderr, "velk-bench-upload: the local feedback server did not start\n");
        return 1;
    }
    const std::string* baseURL = &server.baseURL();
    fs::path file = folder / "bench-64MB.bin";
    std::string bytes(kFileSize, '\0');
    std::mt19937_64 random(42);
    for (std::size_t i = 0; i + 8 <= bytes.size(); i += 8) {
        auto value = random();
        std::memcpy(bytes.data() + i, &value, 8);
    }
    std::ofstream(file, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));

    Session session;
    auto putAddress = [&](const std::string& who, int round) {
        return *baseURL + "/storage/bench/" + who + "-" + std::to_string(round) + ".bin";
    };
    auto ourPut = [&](int round) -> std::optional<double> {
        velk::net::URLRequest request(putAddress("session", round));
        request.httpMethod = "PUT";
        request.setValue("application/octet-stream", "Content-Type");
        auto start = Clock::now();
        auto reply = session.uploadFile(request, file.string());
        double seconds = secondsSince(start);
        return reply.status == 200 ? std::optional(seconds) : std::nullopt;
    };
    auto curlPut = [&](int round) -> std::optional<double> {
        auto [status, output] =
            runProgram({"curl", "-sS", "-o", "/dev/null", "-w", "%{http_code} %{time_total}", "-T", file.string(), "-H",
                        "Content-Type: application/octet-stream", putAddress("curl", round)});
        double seconds = 0;
        int code = 0;
        return status == 0 && std::sscanf(output.c_str(), "%d %lf", &code, &seconds) == 2 && code == 200
                   ? std::optional(seconds)
                   : std::nullopt;
    };

    // A token per upload, as the agent asks for one; its request is not timed.
    auto token = [&]() {
        velk::net::URLRequest request(*baseURL + "/feedback/api/temptoken");
        request.httpMethod = "POST";
        request.setValue("application/json", "Content-Type");
        request.httpBody = std::string(
            R"({"fileType":"video/mp4","fileName":"bench.mp4","orgId":"bench","prodId":"bench","version":"1"})");
        auto reply = session.send(request);
        return velk::base::textOr(velk::base::parseJSON(reply.body).value_or(velk::base::Value()), "token");
    };
    auto fields = [&](const std::string& who, int round) {
        return std::vector<std::pair<std::string, std::string>>{
            {"orgId", "bench"}, {"key", "bench/" + who + "-" + std::to_string(round) + ".mp4"}, {"token", token()},
            {"fileType", "video/mp4"}};
    };
    auto ourMultipart = [&](int round) -> std::optional<double> {
        std::string boundary = velk::base::UUID().uuidString();
        std::string body = multipartBody(boundary, fields("session", round), "bench.mp4", "video/mp4", bytes);
        velk::net::URLRequest request(*baseURL + "/storage/upload");
        request.httpMethod = "POST";
        request.setValue("multipart/form-data; boundary=" + boundary, "Content-Type");
        auto start = Clock::now();
        auto reply = session.uploadData(request, std::move(body));
        double seconds = secondsSince(start);
        return reply.status == 200 ? std::optional(seconds) : std::nullopt;
    };
    auto curlMultipart = [&](int round) -> std::optional<double> {
        std::vector<std::string> command = {"curl", "-sS", "-o", "/dev/null", "-w", "%{http_code} %{time_total}"};
        for (const auto& [name, value] : fields("curl", round)) {
            command.insert(command.end(), {"-F", name + "=" + value});
        }
        command.insert(command.end(), {"-F", "file=@" + file.string() + ";type=video/mp4;filename=bench.mp4",
                                       *baseURL + "/storage/upload"});
        auto [status, output] = runProgram(command);
        double seconds = 0;
        int code = 0;
        return status == 0 && std::sscanf(output.c_str(), "%d %lf", &code, &seconds) == 2 && code == 200
                   ? std::optional(seconds)
                   : std::nullopt;
    };

    std::printf("Upload of a %zu MB file to %s, best of %d rounds each\n", kFileSize >> 20, baseURL->c_str(),
                kRounds);
    auto [oursPut, curlPutTime] = compare(ourPut, curlPut);
    report("PUT", oursPut, curlPutTime);
    auto [oursForm, curlFormTime] = compare(ourMultipart, curlMultipart);
    report("multipart", oursForm, curlFormTime);
    return oursPut && curlPutTime && oursForm && curlFormTime ? 0 : 1;
}
