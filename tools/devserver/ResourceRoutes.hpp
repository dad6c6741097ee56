#pragma once
#include "devserver/RouteTable.hpp"

namespace velk::devserver {

// The files built into the server: the thank-you animations and the configuration's logo.
class ResourceRoutes {
public:
    static void install(RouteTable& table);
};

}  // namespace velk::devserver
