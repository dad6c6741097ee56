#include "devserver/WireTap.hpp"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <chrono>
#include <cerrno>
#include <cstring>

namespace velk::devserver {
namespace {

// Far above any real request head; bounds what a held connection can make the tap keep.
constexpr std::size_t kMaxHead = 64 * 1024;
constexpr std::size_t kHeadChunk = 16 * 1024;
constexpr std::size_t kRelayBuffer = 64 * 1024;
constexpr std::string_view kHeadEnd = "\r\n\r\n";
constexpr int kFirstBackOffMilliseconds = 10;
constexpr int kLongestBackOffMilliseconds = 1000;
constexpr int kLingerMilliseconds = 1000;  // how long a cut client may go on sending before it is closed
constexpr double kLongestRequestSeconds = 7 * 24 * 3600;  // keeps a huge declared length from overflowing the clock

sockaddr_in loopback(int port) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return address;
}

int localPort(int fd) {
    sockaddr_in address{};
    socklen_t length = sizeof address;
    return ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) == 0 ? ntohs(address.sin_port) : -1;
}

bool sendAll(int fd, const char* data, std::size_t length) {
    while (length > 0) {
        ssize_t sent = ::send(fd, data, length, MSG_NOSIGNAL);
        if (sent < 0 && errno == EINTR) {
            continue;
        }
        if (sent <= 0) {
            return false;
        }
        data += sent;
        length -= static_cast<std::size_t>(sent);
    }
    return true;
}

ssize_t receive(int fd, char* buffer, std::size_t length) {
    ssize_t got;
    do {
        got = ::recv(fd, buffer, length, 0);
    } while (got < 0 && errno == EINTR);
    return got;
}

void setNoDelay(int fd) {
    int on = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
}

// A short JSON answer the tap gives itself, for a client the server never hears of.
void answer(int fd, std::string_view status, std::string_view message) {
    const std::string body = "{\"message\":\"" + std::string(message) + "\"}";
    const std::string reply = "HTTP/1.1 " + std::string(status) + "\r\nContent-Type: application/json\r\nContent-Length: " +
                              std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n" + body;
    [[maybe_unused]] ssize_t sent = ::send(fd, reply.data(), reply.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
}

// Ends the sending side and reads what the client still sends, for at most `milliseconds`: closing with unread
// bytes would reset the connection and could throw away the answer before the client reads it.
void finishSending(int fd, int milliseconds) {
    ::shutdown(fd, SHUT_WR);
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
    char unread[4096];
    for (;;) {
        const ssize_t got = ::recv(fd, unread, sizeof unread, MSG_DONTWAIT);
        if (got > 0 || (got < 0 && errno == EINTR)) {
            continue;
        }
        if (got == 0 || errno != EAGAIN) {
            return;
        }
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(until - std::chrono::steady_clock::now()).count();
        pollfd waiting{fd, POLLIN, 0};
        if (left <= 0 || ::poll(&waiting, 1, static_cast<int>(left)) <= 0) {
            return;
        }
    }
}

// The value of a header in a raw head (case-insensitive name); none when absent.
std::optional<std::string_view> headerValue(std::string_view head, std::string_view name) {
    for (std::size_t line = head.find("\r\n"); line != std::string_view::npos; line = head.find("\r\n", line + 2)) {
        const std::string_view rest = head.substr(line + 2);
        const std::size_t colon = rest.find(':');
        if (colon != name.size() || !std::equal(name.begin(), name.end(), rest.begin(), [](char a, char b) {
                return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
            })) {
            continue;
        }
        std::string_view value = rest.substr(colon + 1, rest.find("\r\n") - colon - 1);
        while (!value.empty() && (value.front() == ' ' || value.front() == '\t')) value.remove_prefix(1);
        while (!value.empty() && (value.back() == ' ' || value.back() == '\t')) value.remove_suffix(1);
        return value;
    }
    return std::nullopt;
}

// The body length the head declares: 0 without one, none when chunked (its end is not known in advance).
std::optional<std::uint64_t> declaredLength(std::string_view head) {
    if (auto coding = headerValue(head, "Transfer-Encoding"); coding && !coding->empty()) {
        return std::nullopt;
    }
    std::uint64_t length = 0;
    if (auto text = headerValue(head, "Content-Length")) {
        std::from_chars(text->data(), text->data() + text->size(), length);
    }
    return length;
}

// An interim answer ("HTTP/1.1 100 Continue") is not the server's final word on the request.
bool isFinalAnswer(std::string_view bytes) {
    return !(bytes.starts_with("HTTP/1.") && bytes.size() > 9 && bytes[9] == '1');
}

}  // namespace

WireTap::~WireTap() {
    stop();
}

bool WireTap::start(int publicPort, int innerPort, Limits limits, std::string* error) {
    innerPort_ = innerPort;
    limits_ = limits;
    limits_.headSeconds = std::clamp(limits.headSeconds, 0.001, 24.0 * 3600);
    limits_.minBytesPerSecond = std::max(limits.minBytesPerSecond, 1.0);
    limits_.maxConnections = std::max<std::size_t>(limits.maxConnections, 1);
    limits_.maxPeerConnections = std::max<std::size_t>(limits.maxPeerConnections, 1);
    stopping_ = false;
    listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    int on = 1;
    ::setsockopt(listener_, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    sockaddr_in address = loopback(publicPort);
    if (listener_ < 0 || ::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(listener_, SOMAXCONN) != 0) {
        *error = "Cannot listen on 127.0.0.1 port " + std::to_string(publicPort) + ": " + std::strerror(errno);
        if (listener_ >= 0) {
            ::close(listener_);
            listener_ = -1;
        }
        return false;
    }
    port_ = localPort(listener_);
    acceptor_ = std::thread([this] { acceptLoop(); });
    return true;
}

void WireTap::stop() {
    if (listener_ < 0) {
        return;
    }
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    changed_.notify_all();
    ::shutdown(listener_, SHUT_RDWR);
    acceptor_.join();
    ::close(listener_);
    listener_ = -1;
    std::vector<std::unique_ptr<Connection>> connections;
    {
        std::lock_guard lock(mutex_);
        for (auto& connection : connections_) {
            for (int fd : {connection->client, connection->inner}) {
                if (fd >= 0) {
                    ::shutdown(fd, SHUT_RDWR);
                }
            }
        }
        connections.swap(connections_);
    }
    for (auto& connection : connections) {
        connection->thread.join();
    }
}

void WireTap::acceptLoop() {
    int failures = 0;
    while (waitForRoom()) {
        sockaddr_in from{};
        socklen_t fromLength = sizeof from;
        int client = ::accept4(listener_, reinterpret_cast<sockaddr*>(&from), &fromLength, SOCK_CLOEXEC);
        if (client < 0) {
            const int code = errno;
            if (stopping_) {
                return;
            }
            if (code == EINTR || code == ECONNABORTED) {
                continue;
            }
            // Out of descriptors or memory: the pending connection stays readable, so retrying at once would spin.
            if ((code != EMFILE && code != ENFILE && code != ENOBUFS && code != ENOMEM) || !backOff(++failures)) {
                return;
            }
            continue;
        }
        failures = 0;
        setNoDelay(client);
        std::lock_guard lock(mutex_);
        reapFinished();
        const std::uint32_t peer = from.sin_addr.s_addr;
        if (!roomFrom(peer)) {
            answer(client, "503 Service Unavailable", "Too many connections from one address; try again later.");
            finishSending(client, 0);  // the accepting thread waits for no client
            ::close(client);
            continue;
        }
        auto connection = std::make_unique<Connection>();
        connection->peer = peer;
        connection->client = client;
        Connection& added = *connection;
        connections_.push_back(std::move(connection));
        added.thread = std::thread([this, &added] { relay(added); });
    }
}

bool WireTap::backOff(int failures) {
    const int milliseconds = std::min(kFirstBackOffMilliseconds << std::min(failures - 1, 10), kLongestBackOffMilliseconds);
    std::unique_lock lock(mutex_);
    reapFinished();  // finished connections give their descriptors back
    return !changed_.wait_for(lock, std::chrono::milliseconds(milliseconds), [&] { return stopping_.load(); });
}

bool WireTap::waitForRoom() {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [&] {
        reapFinished();
        return stopping_ || connections_.size() < limits_.maxConnections;
    });
    return !stopping_;
}

bool WireTap::roomFrom(std::uint32_t peer) {
    std::size_t held = 0;
    Connection* oldestOpen = nullptr;
    for (const auto& connection : connections_) {
        if (connection->peer != peer || connection->finished) {
            continue;
        }
        ++held;
        if (!oldestOpen && connection->requestOpen) {
            oldestOpen = connection.get();
        }
    }
    if (held < limits_.maxPeerConnections) {
        return true;
    }
    if (!oldestOpen) {
        return false;
    }
    oldestOpen->requestOpen = false;  // cut once; its thread closes it
    for (int fd : {oldestOpen->client, oldestOpen->inner}) {
        if (fd >= 0) {
            ::shutdown(fd, SHUT_RDWR);
        }
    }
    return true;
}

void WireTap::reapFinished() {
    std::erase_if(connections_, [](const std::unique_ptr<Connection>& connection) {
        if (!connection->finished) {
            return false;
        }
        connection->thread.join();
        return true;
    });
}

std::optional<std::string> WireTap::readHead(int client, Clock::time_point deadline, std::size_t& headEnd) const {
    char chunk[kHeadChunk];
    std::string pending;
    while (pending.size() < kMaxHead) {
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count();
        if (left <= 0) {
            return std::nullopt;
        }
        pollfd waiting{client, POLLIN, 0};
        const int ready = ::poll(&waiting, 1, static_cast<int>(left));
        if (ready < 0 && errno == EINTR) {
            continue;
        }
        if (ready <= 0) {
            return std::nullopt;
        }
        ssize_t got = receive(client, chunk, sizeof chunk);
        if (got <= 0) {
            return std::nullopt;
        }
        // The end marker may straddle two reads.
        const std::size_t from = pending.size() < kHeadEnd.size() ? 0 : pending.size() - (kHeadEnd.size() - 1);
        pending.append(chunk, static_cast<std::size_t>(got));
        headEnd = pending.find(kHeadEnd, from);
        if (headEnd != std::string::npos) {
            return pending;
        }
    }
    return std::nullopt;
}

void WireTap::relay(Connection& connection) {
    const auto accepted = Clock::now();
    // One deadline for the whole head: a byte now and then does not keep the connection.
    const auto headDeadline = accepted + std::chrono::duration_cast<Clock::duration>(
                                             std::chrono::duration<double>(limits_.headSeconds));
    std::size_t headEnd = std::string::npos;
    const std::optional<std::string> pending = readHead(connection.client, headDeadline, headEnd);

    int inner = -1;
    if (pending) {
        inner = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address = loopback(innerPort_);
        if (inner >= 0 && ::connect(inner, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) {
            setNoDelay(inner);
            std::lock_guard lock(mutex_);
            connection.inner = inner;
            connection.innerLocalPort = localPort(inner);
            connection.head = pending->substr(0, headEnd);
        } else if (inner >= 0) {
            ::close(inner);
            inner = -1;
        }
    }
    if (inner >= 0 && sendAll(inner, pending->data(), pending->size())) {
        pass(connection, inner, accepted, *pending, headEnd);
    }

    {
        std::lock_guard lock(mutex_);
        for (int* fd : {&connection.client, &connection.inner}) {
            if (*fd >= 0) {
                ::close(*fd);
                *fd = -1;
            }
        }
        connection.finished = true;
    }
    changed_.notify_all();  // room for the next connection
}

void WireTap::pass(Connection& connection, int inner, Clock::time_point accepted, const std::string& pending,
                   std::size_t headEnd) {
    const std::optional<std::uint64_t> declared = declaredLength(std::string_view(pending).substr(0, headEnd + 2));
    std::uint64_t received = pending.size() - (headEnd + kHeadEnd.size());
    // The request is the client's to finish until its body is whole or the server has answered it.
    bool requestOpen = !declared || received < *declared;
    bool answered = false;
    const auto noteRequest = [&] {
        if (!requestOpen) {
            connection.requestOpen = false;
        }
    };
    const auto deadline = [&] {
        const double bytes = static_cast<double>(declared ? *declared : received);
        const double seconds = std::min(limits_.headSeconds + bytes / limits_.minBytesPerSecond, kLongestRequestSeconds);
        return accepted + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
    };

    std::string buffer(kRelayBuffer, '\0');
    pollfd fds[2] = {{connection.client, POLLIN, 0}, {inner, POLLIN, 0}};
    for (;;) {
        noteRequest();  // no longer one to cut for room
        int wait = -1;
        if (requestOpen) {
            const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline() - Clock::now()).count();
            if (left <= 0) {
                if (!answered) {
                    answer(connection.client, "408 Request Timeout",
                           "The request did not come whole in time; send it again, without pauses.");
                    finishSending(connection.client, kLingerMilliseconds);
                }
                return;
            }
            wait = static_cast<int>(std::min<long long>(left, 60'000));
        }
        const int ready = ::poll(fds, 2, wait);
        if (ready < 0 && errno != EINTR) {
            return;
        }
        for (int side = 0; side < 2 && ready > 0; ++side) {
            if (fds[side].fd < 0 || !(fds[side].revents & (POLLIN | POLLHUP | POLLERR))) {
                continue;
            }
            const int to = side == 0 ? inner : connection.client;
            const ssize_t got = receive(fds[side].fd, buffer.data(), buffer.size());
            if (got > 0) {
                if (side == 0) {
                    received += static_cast<std::uint64_t>(got);
                    requestOpen = requestOpen && (!declared || received < *declared);
                } else if (!answered && isFinalAnswer(std::string_view(buffer.data(), static_cast<std::size_t>(got)))) {
                    answered = true;
                    requestOpen = false;
                }
                if (!sendAll(to, buffer.data(), static_cast<std::size_t>(got))) {
                    return;
                }
            } else if (got == 0 && side == 0) {
                // The client finished sending; the server may still answer.
                ::shutdown(inner, SHUT_WR);
                fds[0].fd = -1;
                requestOpen = false;
            } else {
                return;
            }
        }
    }
}

std::optional<std::string> WireTap::head(int innerLocalPort) const {
    std::lock_guard lock(mutex_);
    auto found = std::ranges::find_if(connections_, [&](const auto& connection) {
        return connection->innerLocalPort == innerLocalPort && !connection->finished;
    });
    if (found == connections_.end()) {
        return std::nullopt;
    }
    return (*found)->head;
}

bool WireTap::drop(int innerLocalPort) {
    std::lock_guard lock(mutex_);
    auto found = std::ranges::find_if(connections_, [&](const auto& connection) {
        return connection->innerLocalPort == innerLocalPort && !connection->finished;
    });
    if (found == connections_.end()) {
        return false;
    }
    ::shutdown((*found)->client, SHUT_RDWR);
    ::shutdown((*found)->inner, SHUT_RDWR);
    return true;
}

}  // namespace velk::devserver
