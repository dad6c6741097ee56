#include <velk/base/Clock.hpp>

#include <algorithm>
#include <chrono>

#include <velk/base/RunLoop.hpp>

namespace velk::base {

double SystemClock::now() const {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

double SystemClock::secondsSince1970() const {
    return std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
}

ManualClock::ManualClock(double start, double epoch) : now_(start), epochOffset_(epoch - start) {}

double ManualClock::now() const {
    std::lock_guard lock(mutex_);
    return now_;
}

double ManualClock::secondsSince1970() const {
    std::lock_guard lock(mutex_);
    return now_ + epochOffset_;
}

void ManualClock::set(double now) {
    std::lock_guard lock(mutex_);
    now_ = now;
}

void ManualClock::advance(double seconds) {
    RunLoop& loop = RunLoop::main();
    const double target = now() + std::max(seconds, 0.0);
    if (&loop.clock() != this) {
        // Not the main loop's clock: its deadlines would never fall due by this clock.
        set(target);
        return;
    }
    // Stop at each deadline on the way so that what runs sees the time it was due at.
    for (auto deadline = loop.nextDeadline(); deadline && *deadline <= target; deadline = loop.nextDeadline()) {
        set(std::max(now(), *deadline));
        loop.runUntilIdle();  // includes work the due tasks queue, before time moves on
    }
    set(target);
    loop.runUntilIdle();
}

}  // namespace velk::base
