/*
 * Finds one of the process's own sockets on Linux by scanning /proc/self/fd and asking each
 * descriptor for its local and peer ends. It then shuts that socket down in both directions, so
 * the client sees the connection end with no reply.
 */
#include "devserver/SocketDrop.hpp"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <filesystem>

namespace velk::devserver {
namespace {

struct Endpoint {
    std::string address;
    int port = -1;
};

template <typename Getter>
Endpoint endpointOf(int fd, Getter getter) {
    sockaddr_storage storage{};
    socklen_t length = sizeof storage;
    // A descriptor that is not a socket fails here and yields port -1, which the caller skips.
    if (getter(fd, reinterpret_cast<sockaddr*>(&storage), &length) != 0) {
        return {};
    }
    char text[INET6_ADDRSTRLEN] = {};
    if (storage.ss_family == AF_INET) {
        const auto* in = reinterpret_cast<const sockaddr_in*>(&storage);
        inet_ntop(AF_INET, &in->sin_addr, text, sizeof text);
        // ntohs converts the network-order port into a host number.
        return {text, ntohs(in->sin_port)};
    }
    if (storage.ss_family == AF_INET6) {
        const auto* in = reinterpret_cast<const sockaddr_in6*>(&storage);
        inet_ntop(AF_INET6, &in->sin6_addr, text, sizeof text);
        return {text, ntohs(in->sin6_port)};
    }
    return {};
}

}  // namespace

bool dropConnection(int localPort, const std::string& remoteAddress, int remotePort) {
    std::error_code code;
    // A directory that cannot be opened, or an error partway through, ends the loop, and the
    // function returns false.
    for (std::filesystem::directory_iterator it("/proc/self/fd", code), end; !code && it != end; it.increment(code)) {
        int fd = std::atoi(it->path().filename().c_str());
        if (endpointOf(fd, ::getsockname).port != localPort) {
            continue;
        }
        auto peer = endpointOf(fd, ::getpeername);
        if (peer.port == remotePort && peer.address == remoteAddress) {
            // Only the first matching descriptor is acted on. shutdown ends the connection while
            // leaving the descriptor itself open for httplib.
            return ::shutdown(fd, SHUT_RDWR) == 0;
        }
    }
    return false;
}

}  // namespace velk::devserver
