#pragma once
#include <functional>

namespace velk::net {

// Whether the network can be reached. The default asks the system for a non-loopback route;
// hosts and tests can inject their own answer.
class Reachability {
public:
    static bool isConnectedToNetwork();
    static void setProvider(std::function<bool()> provider);  // empty restores the default
};

}  // namespace velk::net
