#pragma once
#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <list>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <unordered_map>

namespace velk::devserver {

// Passes each connection on the public port through to the HTTP library, keeping the raw request head
// (header order, empty values), which the library's parser drops. The library gets its end of a socket pair
// the tap alone holds, known by a key, so it listens on no port another process could reach.
// One thread serves every connection, and the server hears of a request only once its head and its body's
// first 16 KB (or all of a smaller one) are in: a client that dribbles costs one socket and no thread. A connection
// that has not sent its whole head by its deadline is closed; a body that falls below the minimum rate over any
// stretch of headSeconds is answered 408 and closed. At most so many connections are held at once, and at most so
// many from one address: a new one beyond either share cuts a held connection whose request has not come whole (the
// oldest from the address holding most), so slow clients, from however many addresses, never shut out a normal
// request. With none to cut, a new one from an address at its share is answered 503 and one beyond the total waits
// in the listening queue until a held one ends. Fewer requests are handed on at once than connections held: one
// beyond that share cuts a handed-on request not yet whole in the same way, or is answered 503. Holding thousands of
// slow clients at a socket each keeps them out of the listening queue, where a normal request would wait behind
// each one re-opened.
class WireTap {
public:
    WireTap() = default;
    ~WireTap();
    WireTap(const WireTap&) = delete;
    WireTap& operator=(const WireTap&) = delete;

    struct Limits {
        double headSeconds = 10;              // from being accepted to the end of the request head
        double minBytesPerSecond = 64 * 1024;  // the body's least rate, over each stretch of headSeconds
        std::size_t maxConnections = 4096;      // held at once, from being accepted to being closed
        std::size_t maxPeerConnections = 2048;  // held at once from one address
        std::size_t maxServed = 1024;           // handed to the server at once (a thread and two more sockets each)
    };

    // Takes the library's end of a passed connection, and its key; called on the tap's thread, so it must not wait.
    using Serve = std::function<void(int fd, int key)>;

    // Listens on 127.0.0.1:publicPort (0 picks one) and hands requests to serve. Fewer connections are held, and
    // fewer requests handed on, than asked when the process may not open a descriptor for each held and two more
    // for each handed on.
    bool start(int publicPort, Serve serve, Limits limits, std::string* error);
    void stop();
    int port() const { return port_; }

    // The raw head (request line and header lines) of the request passed on with that key.
    std::optional<std::string> head(int key) const;
    // Cuts the connection on both sides, without a reply.
    bool drop(int key);

private:
    using Clock = std::chrono::steady_clock;
    struct Connection {
        // Receiving: the head, then the body up to a bound; passing bytes both ways; answered, reading out what
        // the client still sends.
        enum class Phase { receiving, relaying, lingering };

        std::uint64_t id = 0;
        std::uint32_t peer = 0;
        int client = -1;
        int inner = -1;
        int key = -1;
        Phase phase = Phase::receiving;
        std::size_t headLength = 0;  // with its blank line; 0 until it is whole
        std::string fromClient;  // the head and body as they come, then what the server has yet to take
        std::string toClient;    // what the client has yet to take
        std::optional<std::uint64_t> declared;
        std::uint64_t received = 0;  // of the body
        bool open = true;            // the client has yet to send its whole request
        std::list<std::uint64_t>::iterator openEntry;
        std::list<std::uint64_t>::iterator openServedEntry;  // valid while open and handed on
        bool answered = false;
        bool clientEnded = false;
        bool innerEnded = false;
        bool endForInner = false;    // the client ended its body short: the server is told once it has the rest
        Clock::time_point due = Clock::time_point::max();  // the head's deadline, the body's next check, the linger's end
        std::uint64_t receivedAtCheck = 0;
        std::uint32_t clientWatch = 0;
        std::uint32_t innerWatch = 0;
    };
    struct Peer {
        std::size_t held = 0;
        std::list<std::uint64_t> open;  // connections whose request is not whole, oldest first
        std::size_t served = 0;
        std::list<std::uint64_t> openServed;  // those of them handed on, oldest first
    };
    struct Passed {  // what the request threads may ask of a connection passed on
        std::string head;
        int client;
        int inner;
    };

    void run();
    void acceptWaiting();
    void admit(int client, std::uint32_t peer);
    // The connection to cut for room: the oldest unfinished one from the address holding most; none when all
    // held requests are whole.
    Connection* victim();
    // The same among requests handed on.
    Connection* servedVictim();
    // The oldest of `open` from the address with the highest `count`.
    Connection* oldestOfMost(std::size_t Peer::*count, std::list<std::uint64_t> Peer::*open);
    void onEvent(Connection& connection, bool innerSide, std::uint32_t events);
    // Reads the head, then the body until it is whole or large enough to pass on.
    void receive(Connection& connection);
    // Hands the request to the library over a new socket pair.
    void connectInner(Connection& connection);
    void readFrom(Connection& connection, bool innerSide);
    void flush(Connection& connection);
    void checkDeadline(Connection& connection, Clock::time_point now);
    void sweep();
    void timeOut(Connection& connection);
    void linger(Connection& connection);
    void requestDone(Connection& connection);
    void watch(Connection& connection);
    void watchListener(bool on);
    void closeInner(Connection& connection);
    void close(Connection& connection);

    int listener_ = -1;
    int epoll_ = -1;
    int wake_ = -1;  // an eventfd: stop() wakes the loop
    int port_ = 0;
    Serve serve_;
    Limits limits_;
    std::atomic<bool> stopping_{false};
    std::thread loop_;

    // The loop's own, touched by no other thread.
    std::unordered_map<std::uint64_t, std::unique_ptr<Connection>> connections_;
    std::unordered_map<std::uint32_t, Peer> peers_;
    std::size_t openRequests_ = 0;
    std::size_t served_ = 0;  // connections with an inner side
    std::uint64_t nextId_ = 1;
    bool listening_ = false;
    int acceptFailures_ = 0;
    Clock::time_point resumeAccepting_{};
    Clock::time_point nextSweep_ = Clock::time_point::max();
    Clock::time_point lastSweep_{};

    mutable std::mutex mutex_;
    std::unordered_map<int, Passed> passed_;  // by key
};

}  // namespace velk::devserver
