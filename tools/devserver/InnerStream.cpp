/*
 * Carries the library's reads and writes on the tap's end of the socket pair. Each one first waits
 * with poll up to the timeout and retries its call when a signal interrupts it.
 */
#include "devserver/InnerStream.hpp"

#include <poll.h>
#include <sys/socket.h>

#include <cerrno>

namespace velk::devserver {

bool InnerStream::ready(short events) const {
    pollfd watched{fd_, events, 0};
    int ready;
    do {
        // EINTR restarts the wait with the full timeout. A timeout (0) or an error gives false,
        // which read and write turn into -1.
        ready = ::poll(&watched, 1, timeoutMilliseconds_);
    } while (ready < 0 && errno == EINTR);
    return ready > 0;
}

bool InnerStream::is_readable() const {
    return ready(POLLIN);
}

bool InnerStream::is_writable() const {
    return ready(POLLOUT);
}

ssize_t InnerStream::read(char* ptr, size_t size) {
    if (!is_readable()) {
        return -1;
    }
    ssize_t got;
    do {
        got = ::recv(fd_, ptr, size, 0);
    } while (got < 0 && errno == EINTR);
    return got;
}

ssize_t InnerStream::write(const char* ptr, size_t size) {
    if (!is_writable()) {
        return -1;
    }
    ssize_t sent;
    do {
        // MSG_NOSIGNAL turns a closed peer into an EPIPE error instead of a SIGPIPE that would end
        // the process.
        sent = ::send(fd_, ptr, size, MSG_NOSIGNAL);
    } while (sent < 0 && errno == EINTR);
    return sent;
}

void InnerStream::get_remote_ip_and_port(std::string& ip, int& port) const {
    // The peer is always the local tap, so the address is constant and the tap's key goes where
    // the port would be.
    ip = "127.0.0.1";
    port = key_;
}

void InnerStream::get_local_ip_and_port(std::string& ip, int& port) const {
    ip = "127.0.0.1";
    port = 0;
}

}  // namespace velk::devserver
