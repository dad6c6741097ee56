#pragma once
#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace velk::devserver {

// Stands in front of the HTTP library on the public port and passes each connection through to it,
// keeping every request head exactly as it came over the wire (header order, empty values), which the
// library's parser drops. Each passed-on connection is known by the local port of its inner side,
// which the library reports as the request's remote port.
class WireTap {
public:
    WireTap() = default;
    ~WireTap();
    WireTap(const WireTap&) = delete;
    WireTap& operator=(const WireTap&) = delete;

    // Listens on 127.0.0.1:publicPort (0 picks one) and passes connections to 127.0.0.1:innerPort.
    bool start(int publicPort, int innerPort, std::string* error);
    void stop();
    int port() const { return port_; }

    // The raw head (request line and header lines) of the request on that inner connection.
    std::optional<std::string> head(int innerLocalPort) const;
    // Cuts the connection on both sides, without a reply.
    bool drop(int innerLocalPort);

private:
    struct Connection {
        int client = -1;
        int inner = -1;
        int innerLocalPort = -1;
        std::string head;
        std::atomic<bool> finished{false};
        std::thread thread;
    };

    void acceptLoop();
    void relay(Connection& connection);
    void reapFinished();

    int listener_ = -1;
    int port_ = 0;
    int innerPort_ = 0;
    std::atomic<bool> stopping_{false};
    std::thread acceptor_;
    mutable std::mutex mutex_;
    std::vector<std::unique_ptr<Connection>> connections_;
};

}  // namespace velk::devserver
