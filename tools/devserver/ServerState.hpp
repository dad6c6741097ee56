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

namespace velk::devserver {

// What the server answers and what it received; shared by the request threads and the test, all under `mutex`.
struct ServerState {
    mutable std::mutex mutex;
    mutable std::condition_variable changed;
    bool stopping = false;
    bool heldReleased = false;  // held requests go on; a new fault holds them again
    base::Value config;
    base::Value questions;  // null: the built-in questions
    std::map<Route, Fault> faults;
    std::deque<ReceivedRequest> received;  // the newest, within the limits below
    std::map<Route, std::size_t> receivedCount;  // every request since the start, kept or not
    // The names of the newest stored records and survey answers, within the limits below; what they hold is read
    // back from the store when asked for, so a large body costs no memory once it is stored.
    std::deque<std::string> records;
    std::deque<base::Value> logEntries;  // the newest, within the limits below; all are in the store's file
    std::deque<std::string> answers;

    // What memory holds of the traffic; a server that runs for days keeps the same.
    struct Limits {
        std::size_t requests = 20000;         // and as many records and survey answers

        std::uint64_t bodyBytes = 64 << 20;  // of the bodies kept with the requests; older ones are emptied first
        std::size_t logEntries = 1000;
        std::uint64_t logBytes = 4 << 20;    // of the kept entries, as JSON text
    };
    Limits limits;

    // The fault for this request, counted down; none when the route behaves.
    std::optional<Fault> takeFault(Route route);
    // Waits the seconds out unless the server stops first; true when it is stopping.
    bool waitUnlessStopping(double seconds);
    // Waits until the test releases held requests or the server stops.
    void waitUntilReleased();
    void setStopping(bool value);
    void remember(ReceivedRequest request);
    // Lists a stored item's name, dropping the oldest beyond the limit.
    void noteStored(std::deque<std::string>& names, std::string name);
    // Keeps the entries (each with the size of its JSON text), dropping the oldest beyond the limits.
    void keepLogEntries(std::vector<std::pair<base::Value, std::size_t>> entries);

private:
    std::uint64_t keptBodyBytes_ = 0;
    std::size_t firstKeptBody_ = 0;  // received[i] for i below it hold no body
    std::deque<std::size_t> logEntrySizes_;
    std::uint64_t keptLogBytes_ = 0;
};

}  // namespace velk::devserver
