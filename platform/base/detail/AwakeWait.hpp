#pragma once
#include <atomic>
#include <chrono>

namespace velk::base::detail {

// Waits for a flag on the processor, yielding, so that work handed over a moment later starts without the cost of
// waking a sleeping thread. Only while a processor is idle: on a machine whose processors are all taken, a thread
// woken ahead of its work waits behind another program's time slice, where one woken with its work runs as soon as
// the thread that handed it over sleeps.
class AwakeWait {
public:
    // Whether a processor is idle, so that waking a thread ahead of its work pays.
    static bool pays();
    // Whether the flag was set; false when the deadline passed or the processor is taken (the caller then sleeps).
    static bool until(const std::atomic<bool>& flag, std::chrono::steady_clock::time_point deadline);
};

}  // namespace velk::base::detail
