#pragma once
#include <string>
#include <sys/types.h>

namespace velk::bench {

// An HTTP server on loopback, in a child process, that takes each request's body and drops it unread, then
// answers 200 with a fixed JSON body: the clients being compared, not the server, set the pace. Start it
// before the parent makes threads.
class DiscardServer {
public:
    explicit DiscardServer(std::string replyBody);
    ~DiscardServer();
    DiscardServer(const DiscardServer&) = delete;
    DiscardServer& operator=(const DiscardServer&) = delete;

    // "http://127.0.0.1:<port>"; empty when it did not start.
    const std::string& baseURL() const { return baseURL_; }

private:
    pid_t pid_ = -1;
    std::string baseURL_;
};

}  // namespace velk::bench
