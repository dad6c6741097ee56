#pragma once
#include "devserver/RouteTable.hpp"

namespace velk::devserver {

// The feedback service: configuration, upload token, signed storage address and the report record.
class FeedbackRoutes {
public:
    static void install(RouteTable& table);
};

}  // namespace velk::devserver
