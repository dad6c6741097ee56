#include "devserver/ServerState.hpp"

#include <chrono>

namespace velk::devserver {

std::optional<Fault> ServerState::takeFault(Route route) {
    std::lock_guard lock(mutex);
    auto found = faults.find(route);
    if (found == faults.end()) {
        return std::nullopt;
    }
    Fault fault = found->second;
    if (found->second.count > 0 && --found->second.count == 0) {
        faults.erase(found);
    }
    return fault;
}

bool ServerState::waitUnlessStopping(double seconds) {
    std::unique_lock lock(mutex);
    return changed.wait_for(lock, std::chrono::duration<double>(seconds), [&] { return stopping; });
}

void ServerState::setStopping(bool value) {
    {
        std::lock_guard lock(mutex);
        stopping = value;
    }
    changed.notify_all();
}

void ServerState::remember(ReceivedRequest request) {
    {
        std::lock_guard lock(mutex);
        received.push_back(std::move(request));
    }
    changed.notify_all();
}

}  // namespace velk::devserver
