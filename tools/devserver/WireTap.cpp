#include "devserver/WireTap.hpp"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <fcntl.h>
#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <vector>

namespace velk::devserver {
namespace {

// Far above any real request head; bounds what a held connection can make the tap keep.
constexpr std::size_t kMaxHead = 64 * 1024;
constexpr std::size_t kReadChunk = 64 * 1024;
// A body is gathered up to this much before the server hears of the request: a client that dribbles a body costs
// the server no thread, and a small body comes to it whole.
constexpr std::uint64_t kHeldBody = 16 * 1024;
constexpr std::string_view kHeadEnd = "\r\n\r\n";
constexpr int kFirstBackOffMilliseconds = 10;
constexpr int kLongestBackOffMilliseconds = 1000;
constexpr auto kLinger = std::chrono::seconds(1);  // how long a finished client may go on sending before it is closed
// Deadlines are checked together, at most this often, so that many connections cost few passes over all of them.
constexpr auto kSweepInterval = std::chrono::milliseconds(10);
constexpr int kEventsPerWait = 256;
constexpr int kAcceptsPerTurn = 64;  // then the held connections get their turn
// Descriptors kept back from the connections (files of the store, the library's own) when sizing the limit.
constexpr std::size_t kSpareDescriptors = 64;
constexpr std::size_t kDescriptorsPerServed = 3;  // the client, the tap's inner side, the library's side
constexpr std::uint64_t kKeys = 1u << 30;  // keys of passed connections, reused only long after
// Epoll tags: the listener, the wake-up, then 2 * id for a client and 2 * id + 1 for its inner side.
constexpr std::uint64_t kListenerTag = 0;
constexpr std::uint64_t kWakeTag = 1;
constexpr std::uint32_t kReadable = EPOLLIN;
constexpr std::uint32_t kWritable = EPOLLOUT;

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

// Sends what is pending, then the new bytes, keeping what the socket does not take yet; false when the peer is gone.
bool sendOrKeep(int fd, std::string& pending, const char* data, std::size_t length) {
    if (pending.empty() && length == 0) {
        return true;
    }
    if (!pending.empty()) {
        pending.append(data, length);
        data = nullptr;
        length = 0;
    }
    const char* from = pending.empty() ? data : pending.data();
    std::size_t left = pending.empty() ? length : pending.size();
    while (left > 0) {
        const ssize_t sent = ::send(fd, from, left, MSG_NOSIGNAL | MSG_DONTWAIT);
        if (sent < 0 && errno == EINTR) {
            continue;
        }
        if (sent < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            break;
        }
        if (sent <= 0) {
            return false;
        }
        from += sent;
        left -= static_cast<std::size_t>(sent);
    }
    if (pending.empty()) {
        pending.assign(from, left);
    } else {
        pending.erase(0, pending.size() - left);
    }
    if (pending.empty()) {
        std::string().swap(pending);  // a held connection keeps no buffer while nothing waits
    }
    return true;
}

int backOffMilliseconds(int failures) {
    return std::min(kFirstBackOffMilliseconds << std::min(failures - 1, 10), kLongestBackOffMilliseconds);
}

}  // namespace

WireTap::~WireTap() {
    stop();
}

bool WireTap::start(int publicPort, Serve serve, Limits limits, std::string* error) {
    serve_ = std::move(serve);
    limits_ = limits;
    limits_.headSeconds = std::clamp(limits.headSeconds, 0.001, 24.0 * 3600);
    limits_.minBytesPerSecond = std::max(limits.minBytesPerSecond, 1.0);
    limits_.maxConnections = std::max<std::size_t>(limits.maxConnections, 1);
    limits_.maxServed = std::clamp<std::size_t>(limits.maxServed, 1, limits_.maxConnections);
    // A held connection costs one descriptor, and two more once handed on: both shares shrink alike to fit.
    rlimit files{};
    const std::size_t wanted = limits_.maxConnections + (kDescriptorsPerServed - 1) * limits_.maxServed;
    if (::getrlimit(RLIMIT_NOFILE, &files) == 0 && files.rlim_cur != RLIM_INFINITY) {
        const auto usable = static_cast<std::size_t>(files.rlim_cur) - std::min<std::size_t>(files.rlim_cur, kSpareDescriptors);
        if (usable < wanted) {
            limits_.maxConnections = std::max<std::size_t>(limits_.maxConnections * usable / wanted, 1);
            limits_.maxServed = std::clamp<std::size_t>(limits_.maxServed * usable / wanted, 1, limits_.maxConnections);
        }
    }
    limits_.maxPeerConnections = std::max<std::size_t>(limits.maxPeerConnections, 1);
    stopping_ = false;
    listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    int on = 1;
    ::setsockopt(listener_, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    sockaddr_in address = loopback(publicPort);
    epoll_ = ::epoll_create1(EPOLL_CLOEXEC);
    wake_ = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    epoll_event listening{EPOLLIN, {.u64 = kListenerTag}};
    epoll_event waking{EPOLLIN, {.u64 = kWakeTag}};
    if (listener_ < 0 || ::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(listener_, SOMAXCONN) != 0 || epoll_ < 0 || wake_ < 0 ||
        ::epoll_ctl(epoll_, EPOLL_CTL_ADD, listener_, &listening) != 0 ||
        ::epoll_ctl(epoll_, EPOLL_CTL_ADD, wake_, &waking) != 0) {
        *error = "Cannot listen on 127.0.0.1 port " + std::to_string(publicPort) + ": " + std::strerror(errno);
        for (int* fd : {&listener_, &epoll_, &wake_}) {
            if (*fd >= 0) {
                ::close(*fd);
                *fd = -1;
            }
        }
        return false;
    }
    listening_ = true;
    port_ = localPort(listener_);
    loop_ = std::thread([this] { run(); });
    return true;
}

void WireTap::stop() {
    if (listener_ < 0) {
        return;
    }
    stopping_ = true;
    const std::uint64_t one = 1;
    [[maybe_unused]] ssize_t written = ::write(wake_, &one, sizeof one);
    loop_.join();
    while (!connections_.empty()) {
        close(*connections_.begin()->second);
    }
    for (int* fd : {&listener_, &epoll_, &wake_}) {
        ::close(*fd);
        *fd = -1;
    }
}

void WireTap::run() {
    epoll_event events[kEventsPerWait];
    while (!stopping_) {
        const auto now = Clock::now();
        auto next = nextSweep_;
        if (resumeAccepting_ != Clock::time_point{}) {
            next = std::min(next, resumeAccepting_);
        }
        int timeout = -1;
        if (next != Clock::time_point::max()) {
            timeout = static_cast<int>(std::clamp<long long>(
                std::chrono::ceil<std::chrono::milliseconds>(next - now).count(), 0, 60'000));
        }
        const int ready = ::epoll_wait(epoll_, events, kEventsPerWait, timeout);
        if (ready < 0 && errno != EINTR) {
            return;
        }
        for (int i = 0; i < ready; ++i) {
            const std::uint64_t tag = events[i].data.u64;
            if (tag == kListenerTag) {
                acceptWaiting();
            } else if (tag != kWakeTag) {
                auto found = connections_.find(tag / 2);
                if (found != connections_.end()) {
                    onEvent(*found->second, tag % 2 == 1, events[i].events);
                }
            }
        }
        const auto after = Clock::now();
        if (resumeAccepting_ != Clock::time_point{} && after >= resumeAccepting_) {
            resumeAccepting_ = {};
            watchListener(true);
        }
        if (after >= nextSweep_) {
            sweep();
        }
    }
}

void WireTap::watchListener(bool on) {
    if (listening_ == on) {
        return;
    }
    listening_ = on;
    epoll_event listening{on ? static_cast<std::uint32_t>(EPOLLIN) : 0u, {.u64 = kListenerTag}};
    ::epoll_ctl(epoll_, EPOLL_CTL_MOD, listener_, &listening);
}

void WireTap::acceptWaiting() {
    for (int turn = 0; turn < kAcceptsPerTurn; ++turn) {
        // Full, and every held request is whole: the next one waits in the listening queue for one to end.
        if (connections_.size() >= limits_.maxConnections && openRequests_ == 0) {
            watchListener(false);
            return;
        }
        sockaddr_in from{};
        socklen_t fromLength = sizeof from;
        const int client = ::accept4(listener_, reinterpret_cast<sockaddr*>(&from), &fromLength,
                                     SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (client < 0) {
            if (errno == EINTR || errno == ECONNABORTED) {
                continue;
            }
            if (errno != EAGAIN && errno != EWOULDBLOCK) {
                // Out of descriptors or memory: the pending connection stays readable, so retrying at once would spin.
                watchListener(false);
                resumeAccepting_ = Clock::now() + std::chrono::milliseconds(backOffMilliseconds(++acceptFailures_));
            }
            return;
        }
        acceptFailures_ = 0;
        admit(client, from.sin_addr.s_addr);
    }
}

void WireTap::admit(int client, std::uint32_t peer) {
    setNoDelay(client);
    if (auto share = peers_.find(peer); share != peers_.end() && share->second.held >= limits_.maxPeerConnections) {
        if (share->second.open.empty()) {
            answer(client, "503 Service Unavailable", "Too many connections from one address; try again later.");
            ::shutdown(client, SHUT_WR);
            ::close(client);
            return;
        }
        close(*connections_.at(share->second.open.front()));
    }
    if (connections_.size() >= limits_.maxConnections) {
        if (Connection* cut = victim()) {
            close(*cut);
        }
    }
    auto connection = std::make_unique<Connection>();
    Connection& added = *connection;
    added.id = nextId_++;
    added.peer = peer;
    added.client = client;
    Peer& share = peers_[peer];
    ++share.held;
    added.openEntry = share.open.insert(share.open.end(), added.id);
    ++openRequests_;
    connections_.emplace(added.id, std::move(connection));
    epoll_event event{0, {.u64 = added.id * 2}};
    ::epoll_ctl(epoll_, EPOLL_CTL_ADD, client, &event);
    watch(added);
    added.due = Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(limits_.headSeconds));
    nextSweep_ = std::min(nextSweep_, std::max(added.due, lastSweep_ + kSweepInterval));
    // A client usually sends its request with the connection: reading it now hands a whole one on in this turn.
    receive(added);
}

WireTap::Connection* WireTap::victim() {
    return oldestOfMost(&Peer::held, &Peer::open);
}

WireTap::Connection* WireTap::servedVictim() {
    return oldestOfMost(&Peer::served, &Peer::openServed);
}

WireTap::Connection* WireTap::oldestOfMost(std::size_t Peer::*count, std::list<std::uint64_t> Peer::*open) {
    const Peer* most = nullptr;
    for (const auto& [address, share] : peers_) {
        if (!(share.*open).empty() && (!most || share.*count > most->*count)) {
            most = &share;
        }
    }
    return most ? connections_.at((most->*open).front()).get() : nullptr;
}

void WireTap::onEvent(Connection& connection, bool innerSide, std::uint32_t events) {
    const std::uint32_t watched = innerSide ? connection.innerWatch : connection.clientWatch;
    // An error, or a hang-up on a side not being read, ends the connection (it would be reported again and again).
    if ((events & EPOLLERR) || ((events & EPOLLHUP) && !(watched & EPOLLIN))) {
        close(connection);
        return;
    }
    switch (connection.phase) {
    case Connection::Phase::receiving:
        receive(connection);
        return;
    case Connection::Phase::relaying:
        if (events & (EPOLLIN | EPOLLHUP)) {
            const std::uint64_t id = connection.id;
            readFrom(connection, innerSide);
            if (!connections_.contains(id)) {
                return;
            }
        }
        if (events & EPOLLOUT) {
            flush(connection);
        }
        return;
    case Connection::Phase::lingering: {
        char unread[4096];
        ssize_t got;
        do {
            got = ::recv(connection.client, unread, sizeof unread, 0);
        } while (got > 0 || (got < 0 && errno == EINTR));
        if (got == 0 || (errno != EAGAIN && errno != EWOULDBLOCK)) {
            close(connection);
        }
        return;
    }
    }
}

void WireTap::receive(Connection& connection) {
    char chunk[kReadChunk];
    const ssize_t got = ::recv(connection.client, chunk, sizeof chunk, 0);
    if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) {
        return;
    }
    if (got < 0 || (got == 0 && connection.headLength == 0)) {
        close(connection);
        return;
    }
    if (got == 0) {
        // A body cut short is the server's to see and answer.
        connection.clientEnded = true;
        connection.endForInner = true;
        requestDone(connection);
        connectInner(connection);
        return;
    }
    std::string& pending = connection.fromClient;
    if (connection.headLength > 0) {
        connection.received += static_cast<std::uint64_t>(got);
        pending.append(chunk, static_cast<std::size_t>(got));
    } else {
        // The end marker may straddle two reads.
        const std::size_t from = pending.size() < kHeadEnd.size() ? 0 : pending.size() - (kHeadEnd.size() - 1);
        pending.append(chunk, static_cast<std::size_t>(got));
        const std::size_t headEnd = pending.find(kHeadEnd, from);
        if (headEnd == std::string::npos) {
            if (pending.size() >= kMaxHead) {
                close(connection);
            }
            return;
        }
        connection.headLength = headEnd + kHeadEnd.size();
        connection.declared = declaredLength(std::string_view(pending).substr(0, headEnd + 2));
        connection.received = pending.size() - connection.headLength;
        connection.receivedAtCheck = connection.received;
        connection.due = Clock::now() + std::chrono::duration_cast<Clock::duration>(
                                            std::chrono::duration<double>(limits_.headSeconds));
    }
    const bool whole = connection.declared && connection.received >= *connection.declared;
    if (whole) {
        requestDone(connection);
    }
    if (whole || !connection.declared || connection.received >= kHeldBody) {
        connectInner(connection);
    }
}

void WireTap::connectInner(Connection& connection) {
    if (served_ >= limits_.maxServed) {
        Connection* cut = servedVictim();
        if (!cut) {
            // Every request handed on is whole and being answered: this one is refused rather than queued unread.
            answer(connection.client, "503 Service Unavailable", "The server is busy with other requests; try again later.");
            linger(connection);
            return;
        }
        close(*cut);
    }
    int pair[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair) != 0) {
        close(connection);
        return;
    }
    const int inner = pair[0];
    ::fcntl(inner, F_SETFL, ::fcntl(inner, F_GETFL) | O_NONBLOCK);
    connection.inner = inner;
    connection.key = static_cast<int>(connection.id % kKeys) + 1;
    ++served_;
    Peer& share = peers_.at(connection.peer);
    ++share.served;
    if (connection.open) {
        connection.openServedEntry = share.openServed.insert(share.openServed.end(), connection.id);
    }
    {
        std::lock_guard lock(mutex_);
        passed_[connection.key] = {connection.fromClient.substr(0, connection.headLength - kHeadEnd.size()),
                                   connection.client, inner};
    }
    epoll_event event{0, {.u64 = connection.id * 2 + 1}};
    ::epoll_ctl(epoll_, EPOLL_CTL_ADD, inner, &event);
    connection.phase = Connection::Phase::relaying;
    serve_(pair[1], connection.key);
    flush(connection);
}

void WireTap::readFrom(Connection& connection, bool innerSide) {
    char chunk[kReadChunk];
    const ssize_t got = ::recv(innerSide ? connection.inner : connection.client, chunk, sizeof chunk, 0);
    if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) {
        return;
    }
    if (got < 0) {
        close(connection);
        return;
    }
    const auto length = static_cast<std::size_t>(got);
    if (got == 0) {
        if (innerSide) {
            connection.innerEnded = true;
        } else {
            connection.clientEnded = true;
            // A body cut short is the server's to see; a whole request keeps the server's side open, or the
            // library would take the client for gone and never write its answer.
            connection.endForInner = connection.open && connection.declared && connection.received < *connection.declared;
            requestDone(connection);
        }
        flush(connection);
        return;
    }
    if (innerSide) {
        if (!connection.answered && isFinalAnswer(std::string_view(chunk, length))) {
            connection.answered = true;
            requestDone(connection);
        }
        if (!sendOrKeep(connection.client, connection.toClient, chunk, length)) {
            close(connection);
            return;
        }
    } else {
        connection.received += length;
        if (connection.declared && connection.received >= *connection.declared) {
            requestDone(connection);
        }
        if (!sendOrKeep(connection.inner, connection.fromClient, chunk, length)) {
            close(connection);
            return;
        }
    }
    watch(connection);
}

void WireTap::flush(Connection& connection) {
    if (!sendOrKeep(connection.inner, connection.fromClient, nullptr, 0) ||
        !sendOrKeep(connection.client, connection.toClient, nullptr, 0)) {
        close(connection);
        return;
    }
    if (connection.endForInner && connection.fromClient.empty()) {
        connection.endForInner = false;
        ::shutdown(connection.inner, SHUT_WR);
    }
    if (connection.innerEnded && connection.toClient.empty()) {
        // The whole answer is on its way: let the client read it before its connection goes.
        if (connection.clientEnded) {
            close(connection);
        } else {
            linger(connection);
        }
        return;
    }
    watch(connection);
}

void WireTap::linger(Connection& connection) {
    requestDone(connection);
    closeInner(connection);
    std::string().swap(connection.fromClient);
    std::string().swap(connection.toClient);
    // Closing with unread bytes would reset the connection and could throw away the answer before it is read.
    ::shutdown(connection.client, SHUT_WR);
    connection.phase = Connection::Phase::lingering;
    connection.due = Clock::now() + kLinger;
    nextSweep_ = std::min(nextSweep_, std::max(connection.due, lastSweep_ + kSweepInterval));
    watch(connection);
}

void WireTap::watch(Connection& connection) {
    std::uint32_t client = 0;
    std::uint32_t inner = 0;
    switch (connection.phase) {
    case Connection::Phase::receiving:
    case Connection::Phase::lingering:
        client = EPOLLIN;
        break;
    case Connection::Phase::relaying:
        // Each side is read only while the other has taken everything: a slow reader holds back its sender.
        client = (connection.fromClient.empty() && !connection.clientEnded ? kReadable : 0) |
                 (connection.toClient.empty() ? 0 : kWritable);
        inner = (connection.toClient.empty() && !connection.innerEnded ? kReadable : 0) |
                (connection.fromClient.empty() ? 0 : kWritable);
        break;
    }
    const auto update = [&](int fd, std::uint32_t wanted, std::uint32_t& current, std::uint64_t tag) {
        if (fd >= 0 && wanted != current) {
            current = wanted;
            epoll_event event{wanted, {.u64 = tag}};
            ::epoll_ctl(epoll_, EPOLL_CTL_MOD, fd, &event);
        }
    };
    update(connection.client, client, connection.clientWatch, connection.id * 2);
    update(connection.inner, inner, connection.innerWatch, connection.id * 2 + 1);
}

void WireTap::requestDone(Connection& connection) {
    if (!connection.open) {
        return;
    }
    connection.open = false;
    Peer& share = peers_.at(connection.peer);
    share.open.erase(connection.openEntry);
    if (connection.inner >= 0) {
        share.openServed.erase(connection.openServedEntry);
    }
    --openRequests_;
    connection.due = Clock::time_point::max();
}

void WireTap::sweep() {
    const auto now = Clock::now();
    lastSweep_ = now;
    std::vector<std::uint64_t> due;
    for (const auto& [id, connection] : connections_) {
        if (connection->due <= now) {
            due.push_back(id);
        }
    }
    for (std::uint64_t id : due) {
        auto found = connections_.find(id);
        if (found != connections_.end()) {
            checkDeadline(*found->second, now);
        }
    }
    auto next = Clock::time_point::max();
    for (const auto& [id, connection] : connections_) {
        next = std::min(next, connection->due);
    }
    nextSweep_ = next == Clock::time_point::max() ? next : std::max(next, now + kSweepInterval);
}

void WireTap::checkDeadline(Connection& connection, Clock::time_point now) {
    const auto stretch = std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(limits_.headSeconds));
    switch (connection.phase) {
    case Connection::Phase::lingering:
        close(connection);
        return;
    case Connection::Phase::receiving:
        if (connection.headLength == 0) {
            close(connection);  // the head did not come whole in time
            return;
        }
        [[fallthrough]];
    case Connection::Phase::relaying: {
        // While the server has not taken what came, the client is not the one that is slow.
        const bool held = connection.phase == Connection::Phase::relaying && !connection.fromClient.empty();
        const double owed = limits_.minBytesPerSecond * limits_.headSeconds;
        const std::uint64_t left = connection.declared ? *connection.declared - connection.receivedAtCheck : UINT64_MAX;
        const auto needed = static_cast<std::uint64_t>(std::min(owed, static_cast<double>(left)));
        if (!held && connection.received - connection.receivedAtCheck < needed) {
            timeOut(connection);
            return;
        }
        connection.receivedAtCheck = connection.received;
        connection.due = now + stretch;
        return;
    }
    }
}

void WireTap::timeOut(Connection& connection) {
    if (!connection.answered) {
        answer(connection.client, "408 Request Timeout",
               "The request did not come in time; send it again, without pauses.");
    }
    linger(connection);
}

void WireTap::closeInner(Connection& connection) {
    if (connection.inner < 0) {
        return;
    }
    {
        std::lock_guard lock(mutex_);
        passed_.erase(connection.key);
    }
    ::close(connection.inner);
    connection.inner = -1;
    --served_;
    --peers_.at(connection.peer).served;
}

void WireTap::close(Connection& connection) {
    requestDone(connection);
    closeInner(connection);
    if (auto share = peers_.find(connection.peer); share != peers_.end() && --share->second.held == 0) {
        peers_.erase(share);
    }
    ::close(connection.client);
    connections_.erase(connection.id);
    if (!listening_ && resumeAccepting_ == Clock::time_point{}) {
        watchListener(true);
    }
}

std::optional<std::string> WireTap::head(int key) const {
    std::lock_guard lock(mutex_);
    auto found = passed_.find(key);
    if (found == passed_.end()) {
        return std::nullopt;
    }
    return found->second.head;
}

bool WireTap::drop(int key) {
    std::lock_guard lock(mutex_);
    auto found = passed_.find(key);
    if (found == passed_.end()) {
        return false;
    }
    // The loop closes them when it sees both ends gone; they stay open (and theirs) while registered here.
    ::shutdown(found->second.client, SHUT_RDWR);
    ::shutdown(found->second.inner, SHUT_RDWR);
    return true;
}

}  // namespace velk::devserver
