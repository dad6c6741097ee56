// velk-request-peer: the agent's exchanges as a plain libcurl program makes them, the floor the agent's rows are
// held to. Each mode times from the transfer's handle creation to its reply handed to a waiting thread, which
// parses it with the same JSON library where the agent parses it, and prints the seconds.
//
//   config URL API_KEY                    the configuration request
//   multipart FILE URL TOKEN_URL TOKEN_BODY MIME NAME [FIELD=VALUE...]   a form with the file as its last part
//   put FILE URL TOKEN_URL TOKEN_BODY MIME                               the file as a PUT's body
//
// The uploads make the upload-token request first on the same handle, untimed, as the agent does before its
// upload (so its connection and first calls are warm for both).
#include <curl/curl.h>

#include <chrono>
#include <cstdint>
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

std::size_t keep(char* bytes, std::size_t size, std::size_t count, void* into) {
    static_cast<std::string*>(into)->append(bytes, size * count);
    return size * count;
}

// A thread that waits for a reply, reads it and notes when it is done, as the agent's completions' thread does.
class Receiver {
public:
    explicit Receiver(bool parse) : parse_(parse), thread_([this] { receive(); }) {}
    ~Receiver() {
        if (thread_.joinable()) thread_.join();
    }

    void hand(std::string body) {
        std::lock_guard lock(mutex_);
        body_ = std::move(body);
        arrived_.notify_one();
    }
    // When the reply was read, and whether it was what the agent accepts.
    std::optional<Clock::time_point> wait() {
        thread_.join();
        return ok_ ? std::optional(doneAt_) : std::nullopt;
    }

private:
    void receive() {
        std::unique_lock lock(mutex_);
        arrived_.wait(lock, [this] { return body_.has_value(); });
        const std::string body = std::move(*body_);
        lock.unlock();
        if (parse_) {
            const nlohmann::json reply = nlohmann::json::parse(body, nullptr, false);
            ok_ = reply.is_object();
        } else {
            ok_ = true;
        }
        doneAt_ = Clock::now();
    }

    bool parse_;
    std::mutex mutex_;
    std::condition_variable arrived_;
    std::optional<std::string> body_;
    bool ok_ = false;
    Clock::time_point doneAt_;
    std::thread thread_;
};

struct Reply {
    long status = 0;
    std::string body;
};

std::optional<Reply> perform(CURL* handle) {
    Reply reply;
    curl_easy_setopt(handle, CURLOPT_WRITEFUNCTION, keep);
    curl_easy_setopt(handle, CURLOPT_WRITEDATA, &reply.body);
    if (curl_easy_perform(handle) != CURLE_OK) return std::nullopt;
    curl_easy_getinfo(handle, CURLINFO_RESPONSE_CODE, &reply.status);
    return reply;
}

int report(Clock::time_point start, Receiver& receiver) {
    const std::optional<Clock::time_point> done = receiver.wait();
    if (!done) return 1;
    std::printf("%.6f\n", std::chrono::duration<double>(*done - start).count());
    return 0;
}

int configuration(const std::string& url, const std::string& apiKey) {
    Receiver receiver(true);
    const auto start = Clock::now();
    CURL* handle = curl_easy_init();
    curl_easy_setopt(handle, CURLOPT_URL, url.c_str());
    curl_easy_setopt(handle, CURLOPT_TIMEOUT, 40L);
    curl_slist* headers = curl_slist_append(nullptr, "Content-Type: application/json");
    headers = curl_slist_append(headers, ("X-API-Key: " + apiKey).c_str());
    curl_easy_setopt(handle, CURLOPT_HTTPHEADER, headers);
    const std::optional<Reply> reply = perform(handle);
    if (!reply || reply->status != 200) {
        receiver.hand("");
        return 1;
    }
    receiver.hand(std::move(reply->body));
    const int result = report(start, receiver);
    curl_slist_free_all(headers);
    curl_easy_cleanup(handle);
    return result;
}

// The agent's own choices for an upload, which any program may make: no wait for a 100-continue, and a buffer
// that grows with the body (64 KB, doubled while the body holds as many buffers as a buffer has pages, 1 MB at most).
curl_slist* uploadSettings(CURL* handle, std::uint64_t bodySize, curl_slist* headers) {
    std::uint64_t buffer = 64 * 1024;
    while (buffer < 1024 * 1024 && (2 * buffer / 4096) * (2 * buffer) <= bodySize) buffer *= 2;
    curl_easy_setopt(handle, CURLOPT_UPLOAD_BUFFERSIZE, static_cast<long>(buffer));
    headers = curl_slist_append(headers, "Expect:");
    curl_easy_setopt(handle, CURLOPT_HTTPHEADER, headers);
    return headers;
}

std::size_t readFile(char* into, std::size_t size, std::size_t count, void* file) {
    return std::fread(into, size, count, static_cast<std::FILE*>(file));
}

int upload(bool multipart, const std::vector<std::string>& arguments) {
    const std::string& file = arguments[0];
    const std::string& url = arguments[1];
    CURL* handle = curl_easy_init();
    curl_slist* json = curl_slist_append(nullptr, "Content-Type: application/json");
    curl_easy_setopt(handle, CURLOPT_URL, arguments[2].c_str());
    curl_easy_setopt(handle, CURLOPT_HTTPHEADER, json);
    curl_easy_setopt(handle, CURLOPT_POSTFIELDS, arguments[3].c_str());
    const std::optional<Reply> token = perform(handle);
    if (!token || token->status != 200) return 1;

    std::FILE* body = std::fopen(file.c_str(), "rb");
    if (!body) return 1;
    std::fseek(body, 0, SEEK_END);
    const long size = std::ftell(body);
    std::fseek(body, 0, SEEK_SET);

    Receiver receiver(multipart);
    const auto start = Clock::now();
    curl_easy_reset(handle);
    curl_easy_setopt(handle, CURLOPT_URL, url.c_str());
    curl_mime* form = nullptr;
    curl_slist* headers = nullptr;
    if (multipart) {
        form = curl_mime_init(handle);
        for (std::size_t i = 6; i < arguments.size(); ++i) {
            const std::size_t equals = arguments[i].find('=');
            curl_mimepart* part = curl_mime_addpart(form);
            curl_mime_name(part, arguments[i].substr(0, equals).c_str());
            curl_mime_data(part, arguments[i].c_str() + equals + 1, CURL_ZERO_TERMINATED);
        }
        curl_mimepart* part = curl_mime_addpart(form);
        curl_mime_name(part, "file");
        curl_mime_filedata(part, file.c_str());
        curl_mime_type(part, arguments[4].c_str());
        curl_mime_filename(part, arguments[5].c_str());
        curl_easy_setopt(handle, CURLOPT_MIMEPOST, form);
        headers = uploadSettings(handle, static_cast<std::uint64_t>(size), nullptr);
    } else {
        headers = curl_slist_append(nullptr, ("Content-Type: " + arguments[4]).c_str());
        headers = uploadSettings(handle, static_cast<std::uint64_t>(size), headers);
        curl_easy_setopt(handle, CURLOPT_UPLOAD, 1L);
        curl_easy_setopt(handle, CURLOPT_READFUNCTION, readFile);
        curl_easy_setopt(handle, CURLOPT_READDATA, body);
        curl_easy_setopt(handle, CURLOPT_INFILESIZE_LARGE, static_cast<curl_off_t>(size));
    }
    const std::optional<Reply> reply = perform(handle);
    if (!reply || reply->status != 200) {
        receiver.hand("");
        return 1;
    }
    receiver.hand(std::move(reply->body));
    const int result = report(start, receiver);
    std::fclose(body);
    curl_mime_free(form);
    curl_slist_free_all(headers);
    curl_slist_free_all(json);
    curl_easy_cleanup(handle);
    return result;
}

}  // namespace

int main(int argc, char** argv) {
    const std::vector<std::string> arguments(argv + 1, argv + argc);
    curl_global_init(CURL_GLOBAL_DEFAULT);
    if (arguments.size() == 3 && arguments[0] == "config") return configuration(arguments[1], arguments[2]);
    if (arguments.size() >= 7 && arguments[0] == "multipart") return upload(true, {arguments.begin() + 1, arguments.end()});
    if (arguments.size() == 6 && arguments[0] == "put") return upload(false, {arguments.begin() + 1, arguments.end()});
    std::fprintf(stderr, "usage: velk-request-peer config URL API_KEY | multipart FILE URL TOKEN_URL TOKEN_BODY MIME "
                         "NAME [FIELD=VALUE...] | put FILE URL TOKEN_URL TOKEN_BODY MIME\n");
    return 2;
}
