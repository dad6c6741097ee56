#include "devserver/InnerServer.hpp"

#include <sys/socket.h>
#include <unistd.h>

#include "devserver/InnerStream.hpp"

namespace velk::devserver {

// The library stops streaming a response once its listening socket is gone; this server has none, so it holds an
// unbound socket in its place for as long as it serves.
InnerServer::InnerServer() {
    svr_sock_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
}

InnerServer::~InnerServer() {
    const socket_t held = svr_sock_.exchange(INVALID_SOCKET);
    if (held != INVALID_SOCKET) {
        ::close(held);
    }
}

void InnerServer::serve(int fd, int key) {
    InnerStream stream(fd, key, static_cast<int>(read_timeout_sec_));
    bool closed = false;
    process_request(stream, true, closed, nullptr);
    ::close(fd);
}

}  // namespace velk::devserver
