/*
 * Answers whether the network can be reached, from an injected provider when one is set and
 * otherwise from the kernel's routing tables under /proc. The provider is a global guarded by a
 * mutex. isConnectedToNetwork copies it under the lock and calls the copy after releasing it, so a
 * provider that calls setProvider does not deadlock. With no provider, the IPv4 table is read
 * first and the IPv6 table only when IPv4 has no default route.
 */
#include <velk/net/Reachability.hpp>

#include <fstream>
#include <mutex>
#include <sstream>
#include <string>

namespace velk::net {
namespace {

std::mutex providerMutex;
std::function<bool()> customProvider;

// A default route (destination 0, mask 0) through an interface other than loopback.
bool hasIPv4DefaultRoute() {
    // A file that cannot be opened yields no lines, so the answer is false.
    std::ifstream routes("/proc/net/route");
    std::string line;
    std::getline(routes, line);  // column titles
    while (std::getline(routes, line)) {
        std::istringstream fields(line);
        std::string interface, destination, gateway, mask;
        unsigned flags = 0, refCount = 0, use = 0, metric = 0;
        // std::hex stays set for the remaining fields, so flags, refCount, use and metric are read
        // as hex; destination and mask are read as text and compared with eight zeros.
        fields >> interface >> destination >> gateway >> std::hex >> flags >> refCount >> use >> metric >> mask;
        constexpr unsigned kRouteUp = 0x1;
        if (fields && interface != "lo" && (flags & kRouteUp) && destination == "00000000" && mask == "00000000") {
            return true;
        }
    }
    return false;
}

bool hasIPv6DefaultRoute() {
    std::ifstream routes("/proc/net/ipv6_route");
    std::string line;
    while (std::getline(routes, line)) {
        std::istringstream fields(line);
        std::string destination, prefix, source, sourcePrefix, nextHop, metric, refCount, use, flags, interface;
        fields >> destination >> prefix >> source >> sourcePrefix >> nextHop >> metric >> refCount >> use >> flags >> interface;
        constexpr unsigned long kRouteUp = 0x1;
        constexpr unsigned long kRouteReject = 0x200;
        // The flags text is parsed as hex only when all ten fields were read.
        unsigned long flagBits = fields ? std::stoul(flags, nullptr, 16) : 0;
        // A default route has an all-zero destination and a prefix length of 0; reject routes are
        // left out.
        if (fields && interface != "lo" && destination == std::string(32, '0') && prefix == "00" &&
            (flagBits & kRouteUp) && !(flagBits & kRouteReject)) {
            return true;
        }
    }
    return false;
}

}  // namespace

bool Reachability::isConnectedToNetwork() {
    std::function<bool()> provider;
    {
        std::lock_guard lock(providerMutex);
        provider = customProvider;
    }
    if (provider) {
        return provider();
    }
    return hasIPv4DefaultRoute() || hasIPv6DefaultRoute();
}

void Reachability::setProvider(std::function<bool()> provider) {
    std::lock_guard lock(providerMutex);
    customProvider = std::move(provider);
}

}  // namespace velk::net
