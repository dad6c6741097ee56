#pragma once
#include <atomic>
#include <chrono>
#include <cstdint>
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
// A connection that has not sent its whole request head by its deadline is closed; one whose body has not come
// whole by the request's deadline (scaled to its declared length) is answered 408 and closed. At most so many
// connections are held at once (the next ones wait in the listening queue until one ends), and at most so many
// from one address: a new one from an address at its share cuts that address's oldest connection whose request
// has not come whole, so clients that dribble never shut out a normal request; with none to cut it is answered 503.
class WireTap {
public:
    WireTap() = default;
    ~WireTap();
    WireTap(const WireTap&) = delete;
    WireTap& operator=(const WireTap&) = delete;

    struct Limits {
        double headSeconds = 10;              // from being accepted to the end of the request head
        double minBytesPerSecond = 64 * 1024;  // the body's declared length at this rate is added for the whole request
        std::size_t maxConnections = 1024;     // held at once, from being accepted to being closed
        std::size_t maxPeerConnections = 512;  // held at once from one address
    };

    // Listens on 127.0.0.1:publicPort (0 picks one) and passes connections to 127.0.0.1:innerPort.
    bool start(int publicPort, int innerPort, Limits limits, std::string* error);
    void stop();
    int port() const { return port_; }

    // The raw head (request line and header lines) of the request on that inner connection.
    std::optional<std::string> head(int innerLocalPort) const;
    // Cuts the connection on both sides, without a reply.
    bool drop(int innerLocalPort);

private:
    struct Connection {
        std::uint32_t peer = 0;
        int client = -1;
        int inner = -1;
        int innerLocalPort = -1;
        std::string head;
        std::atomic<bool> requestOpen{true};  // the client has yet to send its whole request
        std::atomic<bool> finished{false};
        std::thread thread;
    };

    void acceptLoop();
    // Waits until fewer than the limit of connections are held; false when stopping.
    bool waitForRoom();
    using Clock = std::chrono::steady_clock;

    // The request head (and whatever followed it) by the deadline; none when it did not come whole.
    std::optional<std::string> readHead(int client, Clock::time_point deadline, std::size_t& headEnd) const;
    // Passes bytes both ways until either side ends; the client's request must be whole by its deadline.
    void pass(Connection& connection, int inner, Clock::time_point accepted, const std::string& pending,
              std::size_t headEnd);
    // Makes room for one more connection from the address; false when all it holds are being answered.
    bool roomFrom(std::uint32_t peer);
    // After a failed accept (out of descriptors): waits, longer each time, unless stopping. False when stopping.
    bool backOff(int failures);
    void relay(Connection& connection);
    void reapFinished();

    int listener_ = -1;
    int port_ = 0;
    int innerPort_ = 0;
    Limits limits_;
    std::atomic<bool> stopping_{false};
    std::condition_variable changed_;  // stopping, or a connection finished
    std::thread acceptor_;
    mutable std::mutex mutex_;
    std::vector<std::unique_ptr<Connection>> connections_;
};

}  // namespace velk::devserver
