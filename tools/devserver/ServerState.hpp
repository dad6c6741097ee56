#pragma once
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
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
    std::deque<ReceivedRequest> received;  // the newest, within the limits below
    std::map<Route, std::size_t> receivedCount;  // every request since the start, kept or not
    std::vector<StoredRecord> records;
    std::deque<base::Value> logEntries;  // the newest, within the limits below; all are in the store's file
    std::vector<base::Value> answers;

    // What memory holds of the traffic; a server that runs for days keeps the same.
    struct Limits {
        std::size_t requests = 20000;
        std::uint64_t bodyBytes = 64 << 20;  // of the bodies kept with the requests; older ones are emptied first
        std::size_t logEntries = 1000;
        std::uint64_t logBytes = 4 << 20;    // of the kept entries, as JSON text
    };
    Limits limits;

    // The fault for this request, counted down; none when the route behaves.
    std::optional<Fault> takeFault(Route route);
    // Waits the seconds out unless the server stops first; true when it is stopping.
    bool waitUnlessStopping(double seconds);
    void setStopping(bool value);
    void remember(ReceivedRequest request);
    // Keeps the entries (each with the size of its JSON text), dropping the oldest beyond the limits.
    void keepLogEntries(std::vector<std::pair<base::Value, std::size_t>> entries);

private:
    std::uint64_t keptBodyBytes_ = 0;
    std::size_t firstKeptBody_ = 0;  // received[i] for i below it hold no body
    std::deque<std::size_t> logEntrySizes_;
    std::uint64_t keptLogBytes_ = 0;
};

}  // namespace velk::devserver
