/*
 * Implements the locked operations on the shared state: fault lookup with a countdown, waits that
 * a stop or a release can cut short, and bounded memory of received requests, stored names and log
 * entries. Waiters sleep on `changed`, which setStopping and remember notify.
 */
#include "devserver/ServerState.hpp"

#include <algorithm>
#include <chrono>

namespace velk::devserver {

std::optional<Fault> ServerState::takeFault(Route route) {
    std::lock_guard lock(mutex);
    auto found = faults.find(route);
    if (found == faults.end()) {
        return std::nullopt;
    }
    Fault fault = found->second;
    // A count of 0 leaves the fault in place for every request. A positive count is decremented
    // and the fault is erased when it reaches zero. Example: count 2 affects two requests, then
    // the route behaves.
    if (found->second.count > 0 && --found->second.count == 0) {
        faults.erase(found);
    }
    return fault;
}

bool ServerState::waitUnlessStopping(double seconds) {
    std::unique_lock lock(mutex);
    // wait_for with a predicate returns the predicate's value, so the result is true only when
    // stopping was set, whether before the wait or during it.
    return changed.wait_for(lock, std::chrono::duration<double>(seconds), [&] { return stopping; });
}

void ServerState::waitUntilReleased() {
    std::unique_lock lock(mutex);
    changed.wait(lock, [&] { return stopping || heldReleased; });
}

void ServerState::setStopping(bool value) {
    {
        std::lock_guard lock(mutex);
        stopping = value;
    }
    changed.notify_all();
}

namespace {

std::uint64_t keptBytes(const ReceivedRequest& request) {
    // Counts the body plus every part's content, which is exactly what dropBody frees.
    std::uint64_t bytes = request.body.size();
    for (const auto& part : request.parts) {
        bytes += part.content.size();
    }
    return bytes;
}

void dropBody(ReceivedRequest& request) {
    // Swapping with an empty string releases the buffer, which clear() would keep allocated.
    std::string().swap(request.body);
    for (auto& part : request.parts) {
        std::string().swap(part.content);
    }
}

}  // namespace

void ServerState::remember(ReceivedRequest request) {
    {
        std::lock_guard lock(mutex);
        if (request.route) {
            ++receivedCount[*request.route];
        }
        keptBodyBytes_ += keptBytes(request);
        received.push_back(std::move(request));
        // At least one request is always kept, even with a limit of 0. firstKeptBody_ moves down
        // with each popped front so that it keeps pointing at the same request.
        while (received.size() > std::max<std::size_t>(limits.requests, 1)) {
            keptBodyBytes_ -= keptBytes(received.front());
            received.pop_front();
            firstKeptBody_ -= firstKeptBody_ > 0;
        }
        // The newest body stays whatever its size: the test that sent it looks at it next.
        while (keptBodyBytes_ > limits.bodyBytes && firstKeptBody_ + 1 < received.size()) {
            // Bodies are emptied from the oldest still holding one. Example: a limit of 100 with
            // bodies 60, 30 and 50 totals 140; emptying the first leaves 80, which stops the loop.
            keptBodyBytes_ -= keptBytes(received[firstKeptBody_]);
            dropBody(received[firstKeptBody_++]);
        }
    }
    changed.notify_all();
}

void ServerState::noteStored(std::deque<std::string>& names, std::string name) {
    std::lock_guard lock(mutex);
    names.push_back(std::move(name));
    // Uses the same limit as the received requests, with at least one name always kept.
    while (names.size() > std::max<std::size_t>(limits.requests, 1)) {
        names.pop_front();
    }
}

void ServerState::keepLogEntries(std::vector<std::pair<base::Value, std::size_t>> entries) {
    std::lock_guard lock(mutex);
    for (auto& [entry, size] : entries) {
        logEntries.push_back(std::move(entry));
        logEntrySizes_.push_back(size);
        keptLogBytes_ += size;
    }
    // Oldest entries go while either the count or the byte total is over its limit. Unlike
    // requests, a limit of 0 here empties the whole list.
    while (!logEntries.empty() && (logEntries.size() > limits.logEntries || keptLogBytes_ > limits.logBytes)) {
        keptLogBytes_ -= logEntrySizes_.front();
        logEntrySizes_.pop_front();
        logEntries.pop_front();
    }
}

}  // namespace velk::devserver
