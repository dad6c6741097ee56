/*
 * Test client that opens one TCP socket to a loopback port, optionally from a chosen source
 * address, sends raw bytes, may half-close its write side, and reads the reply until the server
 * closes or the 20-second receive timeout fails the read.
 */
#include "RawConnection.hpp"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace velk::testing {

RawConnection::RawConnection(int port, const char* from) : fd_(::socket(AF_INET, SOCK_STREAM, 0)) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    // The port is still zero here, so bind fixes only the source address and the kernel picks the
    // local port.
    if (from) {
        ::inet_pton(AF_INET, from, &address.sin_addr);
        if (::bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
            return;
        }
    }
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    connected_ = ::connect(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    timeval guard{20, 0};  // a server that never closes fails the test instead of hanging it
    ::setsockopt(fd_, SOL_SOCKET, SO_RCVTIMEO, &guard, sizeof guard);
}

RawConnection::~RawConnection() { ::close(fd_); }

void RawConnection::send(const std::string& bytes) { ::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL); }

void RawConnection::finishSending() { ::shutdown(fd_, SHUT_WR); }

std::optional<std::string> RawConnection::readToEnd() {
    std::string got;
    if (!readToEnd([&](std::string_view piece) { got += piece; })) return std::nullopt;
    return got;
}

bool RawConnection::readToEnd(const std::function<void(std::string_view)>& take) {
    char buffer[65536];
    for (;;) {
        ssize_t n = ::recv(fd_, buffer, sizeof buffer, 0);
        // Zero means the server closed; a negative result, timeout included, reports failure.
        if (n == 0) return true;
        if (n < 0) return false;
        take(std::string_view(buffer, static_cast<std::size_t>(n)));
    }
}

bool RawConnection::heardWithin(int milliseconds) {
    pollfd waiting{fd_, POLLIN, 0};
    return ::poll(&waiting, 1, milliseconds) > 0;
}

bool RawConnection::closedWithin(int milliseconds) {
    pollfd waiting{fd_, POLLIN, 0};
    if (::poll(&waiting, 1, milliseconds) <= 0) return false;
    char byte;
    // Waiting data consumes one byte and counts as open; only end of stream or an error counts as
    // closed.
    return ::recv(fd_, &byte, 1, MSG_DONTWAIT) <= 0;
}

}  // namespace velk::testing
