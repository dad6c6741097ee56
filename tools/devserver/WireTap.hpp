#pragma once
#include <atomic>
#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace velk::devserver {

// Passes each connection on the public port through to the HTTP library, keeping the raw request head
// (header order, empty values), which the library's parser drops; known by its inner side's local port.
// A connection that sends no whole request head within the idle time is closed.
class WireTap {
public:
    WireTap() = default;
    ~WireTap();
    WireTap(const WireTap&) = delete;
    WireTap& operator=(const WireTap&) = delete;

    // Listens on 127.0.0.1:publicPort (0 picks one) and passes connections to 127.0.0.1:innerPort.
    bool start(int publicPort, int innerPort, double idleSeconds, std::string* error);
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
    // After a failed accept (out of descriptors): waits, longer each time, unless stopping. False when stopping.
    bool backOff(int failures);
    void relay(Connection& connection);
    void reapFinished();

    int listener_ = -1;
    int port_ = 0;
    int innerPort_ = 0;
    int idleMilliseconds_ = 0;
    std::atomic<bool> stopping_{false};
    std::condition_variable stopped_;
    std::thread acceptor_;
    mutable std::mutex mutex_;
    std::vector<std::unique_ptr<Connection>> connections_;
};

}  // namespace velk::devserver
