// velk-request-peer: the agent's exchanges as a plain libcurl program makes them, the floor the agent's rows are
// held to. Each mode times from the request handed to its network thread to its reply handed to a waiting thread,
// which parses it with the same JSON library where the agent parses it, and prints the seconds. The program has the
// agent's shape: the calling thread hands each request to a network thread of its own, which sleeps in curl's poll
// until then, makes the transfer and hands the reply on. What the agent has done before its own start point, the
// peer does too, untimed: curl set up, its multi handle made on the network thread, a handle configured once, and the
// receiving thread started with its heap in place and awake for the reply. Its threads wait as the agent's network
// threads do.
//
//   config URL API_KEY                    the configuration request, made as velk-request-agent's host makes it:
//                                         the network thread set up, then the host's first frame drawn, then the
//                                         request
//   multipart FILE URL TOKEN_URL TOKEN_BODY MIME NAME [FIELD=VALUE...]   a form with the file as its last part
//   put FILE URL TOKEN_URL TOKEN_BODY MIME                               the file as a PUT's body
//
// The uploads make the upload-token request first on the same handle, untimed, as the agent does before its
// upload (so its connection and first calls are warm for both); the body is built and streamed as the agent's is.
#include <cairo.h>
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

// A thread that waits for replies, reads each and notes when it is done, then wakes the calling thread, as the
// agent's completions' thread does.
class Receiver {
public:
    // Returns once the thread is ready, so its start is not part of any timed work.
    Receiver() : thread_([this] {
        prepareHeap();
        receive();
    }) {
        std::unique_lock lock(mutex_);
        read_.wait(lock, [this] { return ready_; });
    }
    ~Receiver() {
        {
            std::lock_guard lock(mutex_);
            stopping_ = true;
            arrived_.notify_one();
        }
        thread_.join();
    }
    Receiver(const Receiver&) = delete;
    Receiver& operator=(const Receiver&) = delete;

    // The reply's body, or nothing when the exchange failed; `parse` reads it as JSON, as the agent reads it.
    void hand(std::optional<std::string> body, bool parse) {
        std::lock_guard lock(mutex_);
        answered_ = body.has_value();
        body_ = std::move(body).value_or(std::string());
        parse_ = parse;
        handed_ = true;
        arrived_.notify_one();
    }
    // A reply is coming: the thread stays on the processor for it, as the agent's completions' thread does, so the
    // reply does not wait for a sleeping thread to wake (3 ms at most, only while a processor is idle).
    void expect() {
        if (!velk::base::detail::AwakeWait::pays()) return;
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
    // Waits for the reply handed over: when it was read, and whether it was what the agent accepts.
    std::optional<Clock::time_point> wait() {
        std::unique_lock lock(mutex_);
        read_.wait(lock, [this] { return done_; });
        done_ = false;
        return ok_ ? std::optional(doneAt_) : std::nullopt;
    }

private:
    void receive() {
        std::unique_lock lock(mutex_);
        ready_ = true;
        read_.notify_all();
        for (;;) {
            arrived_.wait(lock, [this] { return body_.has_value() || expecting_ || stopping_; });
            if (body_) {
                const std::string body = std::move(*body_);
                body_.reset();
                handed_ = false;
                const bool answered = answered_, parse = parse_;
                lock.unlock();
                bool ok = answered;
                if (answered && parse) ok = nlohmann::json::parse(body, nullptr, false).is_object();
                const auto doneAt = Clock::now();
                lock.lock();
                ok_ = ok;
                doneAt_ = doneAt;
                done_ = true;
                read_.notify_one();
                continue;
            }
            if (stopping_) return;
            expecting_ = false;
            lock.unlock();
            velk::base::detail::AwakeWait::until(handed_, Clock::now() + std::chrono::milliseconds(3));
            lock.lock();
        }
    }

    std::mutex mutex_;
    std::condition_variable arrived_;  // the receiving thread's: a reply, an expected one, or the end
    std::condition_variable read_;     // the caller's: the thread is ready, or a reply was read
    std::optional<std::string> body_;
    bool ready_ = false;
    bool expecting_ = false;
    bool stopping_ = false;
    bool sent_ = false;  // the request went out in this turn of the transfer
    bool answered_ = false;
    bool parse_ = false;
    std::atomic<bool> handed_ = false;
    bool done_ = false;
    bool ok_ = false;
    Clock::time_point doneAt_;
    std::thread thread_;
};

struct Reply {
    long status = 0;
    std::string body;
};

// The network thread: makes the transfers handed to it through a multi handle made before any is timed, and between
// them sleeps in curl's poll until woken, as the agent's network worker does. Like that worker, it stays awake a
// moment after a transfer and when told one is coming, only while a processor is idle.
class Worker {
public:
    // `setUp` runs on the thread before it first waits; returns once it has run.
    explicit Worker(const std::function<void()>& setUp) : thread_([this, &setUp] { run(setUp); }) {
        std::unique_lock lock(mutex_);
        started_.wait(lock, [this] { return ready_; });
    }
    ~Worker() {
        {
            std::lock_guard lock(mutex_);
            stopping_ = true;
            posted_ = true;
        }
        if (asleep_) curl_multi_wakeup(multi_);
        thread_.join();
        curl_multi_cleanup(multi_);
    }
    Worker(const Worker&) = delete;
    Worker& operator=(const Worker&) = delete;

    // A request is about to be handed over, as the agent's caller says before it builds one.
    void expect() {
        if (!velk::base::detail::AwakeWait::pays()) return;
        expected_ = true;
        if (asleep_) curl_multi_wakeup(multi_);
    }
    // Runs `job` on the network thread.
    void post(std::function<void()> job) {
        {
            std::lock_guard lock(mutex_);
            job_ = std::move(job);
            posted_ = true;
        }
        // Either the thread sees the job before it sleeps, or it is woken from its sleep.
        if (asleep_) curl_multi_wakeup(multi_);
    }
    // On the network thread: one transfer to its end; `afterTurn` runs after each turn of it.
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

    // On the network thread: makes the request and hands its reply (nothing, when it failed) to the receiver, which
    // reads it as JSON when `parse` says so.
    void exchange(CURL* handle, Receiver& receiver, bool parse) {
        curl_easy_setopt(handle, CURLOPT_PREREQFUNCTION, Receiver::requestSent);
        curl_easy_setopt(handle, CURLOPT_PREREQDATA, &receiver);
        std::optional<Reply> reply = perform(handle, [&receiver] { receiver.expectIfSent(); });
        if (reply && reply->status == 200) {
            receiver.hand(std::move(reply->body), parse);
        } else {
            receiver.hand(std::nullopt, parse);
        }
    }

private:
    void run(const std::function<void()>& setUp) {
        multi_ = curl_multi_init();
        // Turned once idle, as the agent's worker turns its own before any request.
        int running = 0;
        curl_multi_perform(multi_, &running);
        curl_multi_poll(multi_, nullptr, 0, 0, nullptr);
        setUp();
        prepareHeap();
        {
            std::lock_guard lock(mutex_);
            ready_ = true;
        }
        started_.notify_all();
        for (;;) {
            std::function<void()> job;
            {
                std::lock_guard lock(mutex_);
                if (stopping_) return;
                job = std::exchange(job_, nullptr);
                posted_ = false;
            }
            if (expected_.exchange(false)) awakeUntil_ = Clock::now() + std::chrono::milliseconds(3);
            if (job) {
                job();
                // The next request of a chain comes soon after: awake for a millisecond, as the agent's worker is.
                awakeUntil_ = Clock::now() + std::chrono::milliseconds(1);
            }
            velk::base::detail::AwakeWait::until(posted_, awakeUntil_);
            asleep_ = true;
            if (!posted_) curl_multi_poll(multi_, nullptr, 0, 1000, nullptr);
            asleep_ = false;
        }
    }

    CURLM* multi_ = nullptr;
    std::mutex mutex_;
    std::condition_variable started_;
    bool ready_ = false;
    bool stopping_ = false;
    std::function<void()> job_;
    // A job is waiting (or the thread is stopping); set under the mutex.
    std::atomic<bool> posted_{false};
    // The thread is in, or about to enter, curl's poll and must be woken.
    std::atomic<bool> asleep_{false};
    std::atomic<bool> expected_{false};
    Clock::time_point awakeUntil_{};
    std::thread thread_;
};

curl_slist* configure(CURL* handle, const std::string& url, const std::string& apiKey) {
    curl_easy_setopt(handle, CURLOPT_URL, url.c_str());
    curl_easy_setopt(handle, CURLOPT_TIMEOUT, 40L);
    curl_slist* headers = curl_slist_append(nullptr, "Content-Type: application/json");
    headers = curl_slist_append(headers, ("X-API-Key: " + apiKey).c_str());
    curl_easy_setopt(handle, CURLOPT_HTTPHEADER, headers);
    return headers;
}

// Prints the seconds from `start` to the reply read on the receiving thread.
int report(Receiver& receiver, Clock::time_point start) {
    const std::optional<Clock::time_point> done = receiver.wait();
    if (!done) return 1;
    std::printf("%.6f\n", std::chrono::duration<double>(*done - start).count());
    return 0;
}

// The host's screen drawn once, as velk-request-agent's host draws its empty window (390 x 844 at scale 3) after the
// agent's network thread is set up and before the agent starts: a frame's worth of fresh memory written, which
// leaves the network thread's caches as cold for the peer's request as for the agent's. Kept, as a window keeps it.
cairo_surface_t* drawHostFrame() {
    cairo_surface_t* screen = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 390 * 3, 844 * 3);
    cairo_t* context = cairo_create(screen);
    cairo_set_source_rgb(context, 1, 1, 1);
    cairo_paint(context);
    cairo_destroy(context);
    cairo_surface_flush(screen);
    return screen;
}

int configuration(const std::string& url, const std::string& apiKey) {
    // Made first, so that the network thread has let go of it when it goes.
    Receiver receiver;
    // A handle configured and dropped, as the agent's worker does once when it starts.
    Worker worker([&] {
        CURL* rehearsal = curl_easy_init();
        curl_slist* rehearsed = configure(rehearsal, url, apiKey);
        curl_easy_cleanup(rehearsal);
        curl_slist_free_all(rehearsed);
    });
    cairo_surface_t* screen = drawHostFrame();
    // The agent says a request is coming before its console line names it.
    worker.expect();
    receiver.expect();
    const auto start = Clock::now();
    worker.post([&] {
        CURL* handle = curl_easy_init();
        curl_slist* headers = configure(handle, url, apiKey);
        worker.exchange(handle, receiver, true);
        curl_slist_free_all(headers);
        curl_easy_cleanup(handle);
    });
    const int status = report(receiver, start);
    cairo_surface_destroy(screen);
    return status;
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

// An upload's handle and its header lists, given back once the network thread is done with them.
struct UploadHandle {
    CURL* curl = nullptr;
    std::vector<curl_slist*> lists;
    UploadHandle() = default;
    UploadHandle(const UploadHandle&) = delete;
    UploadHandle& operator=(const UploadHandle&) = delete;
    ~UploadHandle() {
        for (curl_slist* list : lists) curl_slist_free_all(list);
        if (curl) curl_easy_cleanup(curl);
    }
};

int upload(bool multipart, const std::vector<std::string>& arguments) {
    const std::string& file = arguments[0];
    const std::string& url = arguments[1];
    // What the network thread uses is made before it, so that it has let go of all of it when it goes.
    UploadHandle handle;
    Body tokenBody(arguments[3], "");
    Receiver receiver;
    std::optional<Body> body;
    Worker worker([] {});
    // Its reply is read on the receiving thread, as the agent reads it (which also brings the JSON library's code in
    // before the timed upload, as there), and that thread wakes this one, as the agent's completions' thread wakes
    // the host's.
    worker.post([&] {
        handle.curl = curl_easy_init();
        curl_easy_setopt(handle.curl, CURLOPT_URL, arguments[2].c_str());
        handle.lists.push_back(stream(handle.curl, tokenBody, "application/json", true));
        worker.exchange(handle.curl, receiver, true);
    });
    if (!receiver.wait()) return 1;

    const auto start = Clock::now();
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
    body.emplace(std::move(head), std::move(tail));
    if (!body->open(file)) return 1;
    worker.post([&] {
        curl_easy_reset(handle.curl);
        curl_easy_setopt(handle.curl, CURLOPT_URL, url.c_str());
        handle.lists.push_back(stream(handle.curl, *body, contentType, multipart));
        worker.exchange(handle.curl, receiver, multipart);
    });
    return report(receiver, start);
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
