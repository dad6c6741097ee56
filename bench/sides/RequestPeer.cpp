// velk-request-peer: the agent's exchanges as a plain libcurl program makes them, the floor the agent's rows are
// held to. Each mode times from the transfer's handle creation to its reply handed to a waiting thread, which
// parses it with the same JSON library where the agent parses it, and prints the seconds. What the agent has
// done before its own start point, the peer does too, untimed: curl set up, its multi handle made, a handle
// configured once, and the receiving thread started with its heap in place and awake for the reply. Its threads
// wait and ask the scheduler for short slices as the agent's network threads do.
//
//   config URL API_KEY                    the configuration request
//   multipart FILE URL TOKEN_URL TOKEN_BODY MIME NAME [FIELD=VALUE...]   a form with the file as its last part
//   put FILE URL TOKEN_URL TOKEN_BODY MIME                               the file as a PUT's body
//
// The uploads make the upload-token request first on the same handle, untimed, as the agent does before its
// upload (so its connection and first calls are warm for both); the body is built and streamed as the agent's is.
#include <curl/curl.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <functional>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <velk/base/detail/AwakeWait.hpp>
#include <velk/base/detail/ShortSlice.hpp>

namespace {

using Clock = std::chrono::steady_clock;

std::size_t keep(char* bytes, std::size_t size, std::size_t count, void* into) {
    static_cast<std::string*>(into)->append(bytes, size * count);
    return size * count;
}

// A thread's first allocations set up its heap and fault its pages in; the agent's threads pay that when they
// start, so the peer's do too.
void prepareHeap() {
    std::array<void*, 6> blocks{};
    for (void*& block : blocks) {
        block = std::malloc(16 * 1024);
        if (block) std::memset(block, 0, 16 * 1024);
        asm volatile("" : : "r"(block) : "memory");
    }
    for (void* block : blocks) std::free(block);
}

// A thread that waits for a reply, reads it and notes when it is done, as the agent's completions' thread does.
class Receiver {
public:
    // Returns once the thread is ready, so its start is not part of any timed work.
    explicit Receiver(bool parse) : parse_(parse), thread_([this] {
        prepareHeap();
        velk::base::detail::ShortSlice::request();
        receive();
    }) {
        std::unique_lock lock(mutex_);
        arrived_.wait(lock, [this] { return ready_; });
    }
    ~Receiver() {
        if (thread_.joinable()) thread_.join();
    }

    void hand(std::string body) {
        std::lock_guard lock(mutex_);
        body_ = std::move(body);
        handed_ = true;
        arrived_.notify_one();
    }
    // The request went out: the thread stays on the processor for the reply, as the agent's completions' thread
    // does, so the reply does not wait for a sleeping thread to wake (3 ms at most, while the processor is idle).
    void expect() {
        std::lock_guard lock(mutex_);
        expecting_ = true;
        arrived_.notify_one();
    }
    // curl calls this before it writes the request; the receiver is told once the turn that wrote it is over, as
    // the agent tells its completions' thread.
    static int requestSent(void* receiver, char*, char*, int, int) {
        static_cast<Receiver*>(receiver)->sent_ = true;
        return CURL_PREREQFUNC_OK;
    }
    void expectIfSent() {
        if (std::exchange(sent_, false)) expect();
    }
    // When the reply was read, and whether it was what the agent accepts.
    std::optional<Clock::time_point> wait() {
        thread_.join();
        return ok_ ? std::optional(doneAt_) : std::nullopt;
    }

private:
    void receive() {
        std::unique_lock lock(mutex_);
        ready_ = true;
        arrived_.notify_all();
        arrived_.wait(lock, [this] { return body_.has_value() || expecting_; });
        lock.unlock();
        velk::base::detail::AwakeWait::until(handed_, Clock::now() + std::chrono::milliseconds(3));
        lock.lock();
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
    bool ready_ = false;
    bool expecting_ = false;
    bool sent_ = false;  // the request went out in this turn of the transfer
    std::atomic<bool> handed_ = false;
    bool ok_ = false;
    Clock::time_point doneAt_;
    std::thread thread_;
};

struct Reply {
    long status = 0;
    std::string body;
};

// Runs transfers on this thread through a multi handle made before any is timed, as the agent's worker does
// (an easy handle's own perform would make one, and its wake-up socket pair, inside the timed part).
class Client {
public:
    // Turned once idle, as the agent's worker turns its own before any request.
    Client() : multi_(curl_multi_init()) {
        int running = 0;
        curl_multi_perform(multi_, &running);
        curl_multi_poll(multi_, nullptr, 0, 0, nullptr);
    }
    ~Client() { curl_multi_cleanup(multi_); }
    Client(const Client&) = delete;
    Client& operator=(const Client&) = delete;

    // `afterTurn` runs after each turn of the transfer.
    std::optional<Reply> perform(CURL* handle, const std::function<void()>& afterTurn = {}) {
        Reply reply;
        curl_easy_setopt(handle, CURLOPT_WRITEFUNCTION, keep);
        curl_easy_setopt(handle, CURLOPT_WRITEDATA, &reply.body);
        curl_multi_add_handle(multi_, handle);
        int running = 1;
        while (curl_multi_perform(multi_, &running) == CURLM_OK) {
            if (afterTurn) afterTurn();
            if (running == 0) break;
            curl_multi_poll(multi_, nullptr, 0, 1000, nullptr);
        }
        CURLcode result = CURLE_FAILED_INIT;
        int left = 0;
        while (const CURLMsg* message = curl_multi_info_read(multi_, &left)) {
            if (message->msg == CURLMSG_DONE && message->easy_handle == handle) result = message->data.result;
        }
        curl_multi_remove_handle(multi_, handle);
        if (result != CURLE_OK) return std::nullopt;
        curl_easy_getinfo(handle, CURLINFO_RESPONSE_CODE, &reply.status);
        return reply;
    }

    // Makes the request and hands its reply (nothing, when it failed) to the receiver; prints the seconds from
    // `start` to the reply read there.
    int exchange(CURL* handle, Receiver& receiver, Clock::time_point start) {
        std::optional<Reply> reply = perform(handle, [&receiver] { receiver.expectIfSent(); });
        const bool answered = reply && reply->status == 200;
        receiver.hand(answered ? std::move(reply->body) : std::string());
        const std::optional<Clock::time_point> done = receiver.wait();
        if (!answered || !done) return 1;
        std::printf("%.6f\n", std::chrono::duration<double>(*done - start).count());
        return 0;
    }

private:
    CURLM* multi_;
};

curl_slist* configure(CURL* handle, const std::string& url, const std::string& apiKey) {
    curl_easy_setopt(handle, CURLOPT_URL, url.c_str());
    curl_easy_setopt(handle, CURLOPT_TIMEOUT, 40L);
    curl_slist* headers = curl_slist_append(nullptr, "Content-Type: application/json");
    headers = curl_slist_append(headers, ("X-API-Key: " + apiKey).c_str());
    curl_easy_setopt(handle, CURLOPT_HTTPHEADER, headers);
    return headers;
}

int configuration(const std::string& url, const std::string& apiKey) {
    Client client;
    // A handle configured and dropped, as the agent's worker does once when it starts.
    CURL* rehearsal = curl_easy_init();
    curl_slist* rehearsed = configure(rehearsal, url, apiKey);
    curl_easy_cleanup(rehearsal);
    curl_slist_free_all(rehearsed);
    Receiver receiver(true);
    // The agent says a request is coming before its console line names it.
    receiver.expect();
    const auto start = Clock::now();
    CURL* handle = curl_easy_init();
    curl_slist* headers = configure(handle, url, apiKey);
    const int result = client.exchange(handle, receiver, start);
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

// The body as the agent streams it: a head, the file read straight into curl's buffer, a tail (both empty for a
// PUT), each of curl's reads filled across the parts' edges. The pages of curl's fresh buffer are mapped in with
// one call before the first read, as the agent does.
class Body {
public:
    Body(std::string head, std::string tail) : head_(std::move(head)), tail_(std::move(tail)) {}
    // The file between the head and the tail; false when it cannot be read.
    bool open(const std::string& file) {
        struct stat info {};
        if (::stat(file.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return false;
        fd_ = ::open(file.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        if (fd_ < 0 || ::fstat(fd_, &info) != 0) return false;
        fileSize_ = static_cast<std::uint64_t>(info.st_size);
        ::posix_fadvise(fd_, 0, 0, POSIX_FADV_SEQUENTIAL);
        return true;
    }
    ~Body() {
        if (fd_ >= 0) ::close(fd_);
    }
    Body(const Body&) = delete;
    Body& operator=(const Body&) = delete;

    std::uint64_t size() const { return head_.size() + fileSize_ + tail_.size(); }

    static std::size_t read(char* into, std::size_t size, std::size_t count, void* body) {
        return static_cast<Body*>(body)->fill(into, size * count);
    }

private:
    std::size_t fill(char* into, std::size_t length) {
        length = static_cast<std::size_t>(std::min<std::uint64_t>(length, size() - offset_));
        if (!mapped_) {
            mapped_ = true;
            prefault(into, length);
        }
        std::size_t filled = 0;
        while (filled < length) {
            if (offset_ < head_.size()) {
                filled += copy(head_, offset_, into + filled, length - filled);
            } else if (offset_ < head_.size() + fileSize_) {
                const std::uint64_t at = offset_ - head_.size();
                const std::size_t wanted = static_cast<std::size_t>(std::min<std::uint64_t>(length - filled, fileSize_ - at));
                ssize_t got;
                do {
                    got = ::pread(fd_, into + filled, wanted, static_cast<off_t>(at));
                } while (got < 0 && errno == EINTR);
                if (got <= 0) return CURL_READFUNC_ABORT;
                filled += static_cast<std::size_t>(got);
                offset_ += static_cast<std::uint64_t>(got);
            } else {
                filled += copy(tail_, offset_ - head_.size() - fileSize_, into + filled, length - filled);
            }
        }
        return filled;
    }

    std::size_t copy(const std::string& from, std::uint64_t at, char* into, std::size_t length) {
        const std::size_t count = static_cast<std::size_t>(std::min<std::uint64_t>(length, from.size() - at));
        std::memcpy(into, from.data() + at, count);
        offset_ += count;
        return count;
    }

    static void prefault(char* buffer, std::size_t length) {
#ifdef MADV_POPULATE_WRITE
        const auto start = reinterpret_cast<std::uintptr_t>(buffer);
        const std::uintptr_t first = (start + 4095) & ~std::uintptr_t{4095};
        const std::uintptr_t end = (start + length) & ~std::uintptr_t{4095};
        if (end > first) ::madvise(reinterpret_cast<void*>(first), end - first, MADV_POPULATE_WRITE);
#else
        (void)buffer;
        (void)length;
#endif
    }

    std::string head_;
    std::string tail_;
    int fd_ = -1;
    std::uint64_t fileSize_ = 0;
    std::uint64_t offset_ = 0;
    bool mapped_ = false;
};

// A fresh random boundary in the agent's form: a version-4 UUID in upper-case hex.
std::string boundary() {
    std::array<unsigned char, 16> bytes{};
    for (std::size_t filled = 0; filled < bytes.size();) {
        const ssize_t got = ::getrandom(bytes.data() + filled, bytes.size() - filled, 0);
        if (got > 0) {
            filled += static_cast<std::size_t>(got);
        } else if (errno != EINTR) {
            break;  // a fixed boundary is still a valid one
        }
    }
    bytes[6] = static_cast<unsigned char>((bytes[6] & 0x0F) | 0x40);
    bytes[8] = static_cast<unsigned char>((bytes[8] & 0x3F) | 0x80);
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::string text;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        if (i == 4 || i == 6 || i == 8 || i == 10) text += '-';
        text += kDigits[bytes[i] >> 4];
        text += kDigits[bytes[i] & 0x0F];
    }
    return text;
}

// Sends the body as the agent sends every body: through the read callback, with its buffer and no 100-continue.
curl_slist* stream(CURL* handle, Body& body, const std::string& contentType, bool post) {
    curl_slist* headers = curl_slist_append(nullptr, ("Content-Type: " + contentType).c_str());
    headers = uploadSettings(handle, body.size(), headers);
    if (post) curl_easy_setopt(handle, CURLOPT_CUSTOMREQUEST, "POST");
    curl_easy_setopt(handle, CURLOPT_UPLOAD, 1L);
    curl_easy_setopt(handle, CURLOPT_READFUNCTION, Body::read);
    curl_easy_setopt(handle, CURLOPT_READDATA, &body);
    curl_easy_setopt(handle, CURLOPT_INFILESIZE_LARGE, static_cast<curl_off_t>(body.size()));
    return headers;
}

int upload(bool multipart, const std::vector<std::string>& arguments) {
    const std::string& file = arguments[0];
    const std::string& url = arguments[1];
    Client client;
    CURL* handle = curl_easy_init();
    curl_easy_setopt(handle, CURLOPT_URL, arguments[2].c_str());
    Body tokenBody(arguments[3], "");
    curl_slist* json = stream(handle, tokenBody, "application/json", true);
    // Read as the agent reads it, which also brings the JSON library's code in before the timed upload, as there.
    const std::optional<Reply> token = client.perform(handle);
    if (!token || token->status != 200 || !nlohmann::json::parse(token->body, nullptr, false).is_object()) return 1;

    Receiver receiver(multipart);
    const auto start = Clock::now();
    curl_easy_reset(handle);
    curl_easy_setopt(handle, CURLOPT_URL, url.c_str());
    std::string head, tail, contentType = arguments[4];
    if (multipart) {
        const std::string mark = boundary();
        contentType = "multipart/form-data; boundary=" + mark;
        for (std::size_t i = 6; i < arguments.size(); ++i) {
            const std::size_t equals = arguments[i].find('=');
            head += "--" + mark + "\r\nContent-Disposition: form-data; name=\"" + arguments[i].substr(0, equals) +
                    "\"\r\n\r\n" + arguments[i].substr(equals + 1) + "\r\n";
        }
        head += "--" + mark + "\r\nContent-Disposition: form-data; name=\"file\"; filename=\"" + arguments[5] +
                "\"\r\nContent-Type: " + arguments[4] + "\r\n\r\n";
        tail = "\r\n--" + mark + "--\r\n";
    }
    Body body(std::move(head), std::move(tail));
    if (!body.open(file)) {
        receiver.hand("");
        return 1;
    }
    curl_slist* headers = stream(handle, body, contentType, multipart);
    curl_easy_setopt(handle, CURLOPT_PREREQFUNCTION, Receiver::requestSent);
    curl_easy_setopt(handle, CURLOPT_PREREQDATA, &receiver);
    const int result = client.exchange(handle, receiver, start);
    curl_slist_free_all(headers);
    curl_slist_free_all(json);
    curl_easy_cleanup(handle);
    return result;
}

}  // namespace

int main(int argc, char** argv) {
    const std::vector<std::string> arguments(argv + 1, argv + argc);
    curl_global_init(CURL_GLOBAL_DEFAULT);
    // This thread makes the transfers, as the agent's network worker does.
    velk::base::detail::ShortSlice::request();
    if (arguments.size() == 3 && arguments[0] == "config") return configuration(arguments[1], arguments[2]);
    if (arguments.size() >= 7 && arguments[0] == "multipart") return upload(true, {arguments.begin() + 1, arguments.end()});
    if (arguments.size() == 6 && arguments[0] == "put") return upload(false, {arguments.begin() + 1, arguments.end()});
    std::fprintf(stderr, "usage: velk-request-peer config URL API_KEY | multipart FILE URL TOKEN_URL TOKEN_BODY MIME "
                         "NAME [FIELD=VALUE...] | put FILE URL TOKEN_URL TOKEN_BODY MIME\n");
    return 2;
}
