/*
 * Runs an HTTP server on loopback in a forked child, reads each request's headers, drops the body
 * in the kernel and answers with a fixed JSON reply. The constructor binds to a port the kernel
 * picks and forks, and only the parent goes on to record the address. The child accepts
 * connections for as long as it lives and serves one request on each. The destructor ends it with
 * SIGTERM and reaps it.
 */
#include "DiscardServer.hpp"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <signal.h>
#include <strings.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string_view>
#include <vector>

namespace velk::bench {
namespace {

// Loops because one send may take only part of the bytes. MSG_NOSIGNAL makes a peer that has
// closed give an error here instead of a SIGPIPE. False on any error or on zero bytes sent.
bool sendAll(int socket, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t sent = ::send(socket, bytes.data(), bytes.size(), MSG_NOSIGNAL);
        if (sent <= 0) return false;
        bytes.remove_prefix(static_cast<std::size_t>(sent));
    }
    return true;
}

// The value of a header in the head (lines after the request line), or empty.
std::string_view headerValue(std::string_view head, std::string_view name) {
    // The search starts at the first CRLF, so the request line is never read as a header. The
    // blank line at the end of the head gives an empty line with no colon, and the loop then stops
    // at the end.
    std::size_t at = head.find("\r\n");
    while (at != std::string_view::npos && at + 2 < head.size()) {
        const std::size_t end = head.find("\r\n", at + 2);
        const std::string_view line = head.substr(at + 2, end == std::string_view::npos ? end : end - at - 2);
        const std::size_t colon = line.find(':');
        // The colon must sit right after the name, with no space between. Names are compared
        // without case, and only leading spaces are taken off the value.
        if (colon == name.size() && ::strncasecmp(line.data(), name.data(), name.size()) == 0) {
            std::string_view value = line.substr(colon + 1);
            while (!value.empty() && value.front() == ' ') value.remove_prefix(1);
            return value;
        }
        at = end;
    }
    return {};
}

// The loop reads until the blank line that ends the headers. `head` may then also hold the first
// bytes of the body.
void serve(int client, const std::string& reply, std::vector<char>& buffer) {
    std::string head;
    std::size_t bodyStart = std::string::npos;
    while (bodyStart == std::string::npos) {
        const ssize_t got = ::recv(client, buffer.data(), buffer.size(), 0);
        if (got <= 0) return;
        head.append(buffer.data(), static_cast<std::size_t>(got));
        bodyStart = head.find("\r\n\r\n");
    }
    bodyStart += 4;
    const std::string_view headers(head.data(), bodyStart);
    // With no Content-Length, atoll of the empty text gives 0, so no body is waited for.
    long long left = std::atoll(std::string(headerValue(headers, "Content-Length")).c_str());
    // Body bytes that came in with the headers are taken off the count. For example,
    // Content-Length 1000 with 100 body bytes already read leaves 900.
    left -= static_cast<long long>(head.size() - bodyStart);
    // A client that sent Expect: 100-continue holds back its body until it gets this interim
    // answer.
    if (::strncasecmp(std::string(headerValue(headers, "Expect")).c_str(), "100-continue", 12) == 0 &&
        !sendAll(client, "HTTP/1.1 100 Continue\r\n\r\n")) {
        return;
    }
    // The body is dropped in the kernel, not copied out: the server then takes a small share of a processor, and
    // on a machine whose processors are all taken the clients' own work still sets the pace.
    while (left > 0) {
        const ssize_t got = ::recv(client, buffer.data(), buffer.size(), MSG_TRUNC);
        if (got <= 0) return;
        left -= got;
    }
    // Connection: close, since each connection serves only one request.
    sendAll(client, "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: " +
                        std::to_string(reply.size()) + "\r\nConnection: close\r\n\r\n" + reply);
}

}  // namespace

// sin_port is left 0, so bind takes a free port, and getsockname reads it back. If any step fails,
// pid_ stays -1 and baseURL stays empty.
DiscardServer::DiscardServer(std::string replyBody) {
    const int listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (listener < 0 || ::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(listener, 16) != 0 || ::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        if (listener >= 0) ::close(listener);
        return;
    }
    pid_ = ::fork();
    // The child never leaves this loop; only the destructor's signal ends it. The 1 MiB buffer is
    // reused for every connection.
    if (pid_ == 0) {
        std::vector<char> buffer(1 << 20);
        while (true) {
            const int client = ::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
            // A failed accept is simply tried again.
            if (client < 0) continue;
            serve(client, replyBody, buffer);
            ::shutdown(client, SHUT_WR);
            ::close(client);
        }
    }
    ::close(listener);
    // The URL is set only in the parent, and only when fork succeeded.
    if (pid_ > 0) baseURL_ = "http://127.0.0.1:" + std::to_string(ntohs(address.sin_port));
}

DiscardServer::~DiscardServer() {
    // waitpid reaps the child so that no zombie is left.
    if (pid_ > 0) {
        ::kill(pid_, SIGTERM);
        ::waitpid(pid_, nullptr, 0);
    }
}

}  // namespace velk::bench
