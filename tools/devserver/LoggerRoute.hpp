#pragma once
#include "devserver/RouteTable.hpp"

namespace velk::devserver {

// The remote logger: a JSON array of entries, appended to logger/entries.jsonl.
class LoggerRoute {
public:
    static void install(RouteTable& table);
};

}  // namespace velk::devserver
