#pragma once
#include <atomic>
#include <chrono>
#include <memory>
#include <optional>
#include <string>

#include <velk/base/Data.hpp>
#include <velk/base/Error.hpp>
#include <velk/base/SerialQueue.hpp>
#include <velk/net/HeaderFields.hpp>
#include <velk/net/URLSession.hpp>

typedef void CURL;
struct curl_slist;

namespace velk::net {

class BodySource;
class TransferEngine;

// One task: its request, body and reply, across redirects it follows itself so that credentials stay on
// their host. Everything but resume() and cancel() runs on the engine's worker thread.
class Transfer final : public URLSessionTask, public std::enable_shared_from_this<Transfer> {
public:
    using Clock = std::chrono::steady_clock;

    // bodyFile names a file to stream (opened on resume); otherwise body gives the bytes, if any.
    Transfer(URLRequest request, std::shared_ptr<BodySource> body, std::optional<std::string> bodyFile,
             Completion completion, std::shared_ptr<base::SerialQueue> callbacks,
             std::weak_ptr<TransferEngine> engine);
    ~Transfer() override;

    void resume() override;
    void cancel() override;

    // Runs a request's own set-up (its address read, its handle made and configured) once without sending
    // anything, on the worker before any request: code and memory used the first time cost several times what
    // they cost after, most of all on a virtual machine, and the first request is the one start-up waits for.
    static void rehearse();

    // Worker side. begin() makes the easy handle of the current hop; null when the task has ended.
    CURL* begin();
    CURL* handle() const { return handle_; }
    // The hop's handle has left the multi handle with this result. True when another hop follows.
    bool finish(int curlResult);
    void fail(base::Error error);
    std::optional<Clock::time_point> deadline() const;
    // After a turn of the transfers: when this one's request went out in it, the completions' queue is told a
    // reply is coming. Not from curl's own callback, which runs before the request is written.
    void expectReply();

    // Called by curl on the worker thread.
    void onRequestSent();
    std::size_t onHeader(const char* data, std::size_t length);
    std::size_t onBody(const char* data, std::size_t length);
    std::size_t onRead(char* buffer, std::size_t length);
    int onSeek(long long offset, int origin);
    void onProgress(long long downloaded, long long uploaded);

private:
    // Turns away an address that is not http or https before curl could take it for a host name.
    std::optional<base::Error> checkScheme() const;
    bool redirect();
    void releaseHandle();
    void complete(std::optional<base::Data> data, std::optional<HTTPURLResponse> response,
                  std::optional<base::Error> error);
    bool sendsBody() const;
    // Counts bytes towards the progress that keeps the task from timing out.
    void noteProgress(long long bytes);

    enum class State { suspended, resumed, ended };

    URLRequest request_;
    std::optional<std::string> bodyFile_;
    std::shared_ptr<BodySource> body_;
    Completion completion_;
    std::shared_ptr<base::SerialQueue> callbacks_;
    std::weak_ptr<TransferEngine> engine_;
    std::atomic<State> state_{State::suspended};
    std::atomic<bool> completed_{false};

    std::string origin_;  // scheme, host and port of the first address
    CURL* handle_ = nullptr;
    curl_slist* headerList_ = nullptr;
    char errorBuffer_[256] = {};
    int redirects_ = 0;
    bool readFailed_ = false;
    bool bufferMapped_ = false;  // the first read of this hop has mapped in its buffer
    bool replyTooLarge_ = false;
    bool requestSent_ = false;  // in the current turn, not yet told to the completions' queue
    Clock::time_point lastActivity_{};  // when the current stretch of progress began
    long long bytesSinceActivity_ = 0;
    long long lastDownloaded_ = 0;
    long long lastUploaded_ = 0;

    HeaderList responseHeaders_;
    base::Data responseBody_;
};

}  // namespace velk::net
