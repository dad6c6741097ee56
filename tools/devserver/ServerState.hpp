#pragma once
#include <condition_variable>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include <velk/base/Value.hpp>
#include "devserver/Fault.hpp"
#include "devserver/ReceivedRequest.hpp"
#include "devserver/Route.hpp"
#include "devserver/StoredRecord.hpp"

namespace velk::devserver {

// What the server answers and what it received; shared by the request threads and the test, all under `mutex`.
struct ServerState {
    mutable std::mutex mutex;
    mutable std::condition_variable changed;
    bool stopping = false;
    base::Value config;
    base::Value questions;  // null: the built-in questions
    std::map<Route, Fault> faults;
    std::vector<ReceivedRequest> received;
    std::vector<StoredRecord> records;
    std::vector<base::Value> logEntries;
    std::vector<base::Value> answers;

    // The fault for this request, counted down; none when the route behaves.
    std::optional<Fault> takeFault(Route route);
    // Waits the seconds out unless the server stops first; true when it is stopping.
    bool waitUnlessStopping(double seconds);
    void setStopping(bool value);
    void remember(ReceivedRequest request);
};

}  // namespace velk::devserver
