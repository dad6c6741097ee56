#pragma once
#include <memory>

#include <velk/base/Clock.hpp>

namespace velk::testing {

// Puts a ManualClock on RunLoop::main() (this thread as its main thread); on destruction drops
// the loop's pending work and restores a SystemClock.
class ManualMainLoop {
public:
    explicit ManualMainLoop(double start = 0);
    ~ManualMainLoop();
    ManualMainLoop(const ManualMainLoop&) = delete;
    ManualMainLoop& operator=(const ManualMainLoop&) = delete;

    base::ManualClock& clock() { return *clock_; }
    // Moves time on, running what falls due on the way (ManualClock::advance).
    void advance(double seconds) { clock_->advance(seconds); }

private:
    std::shared_ptr<base::ManualClock> clock_;
};

}  // namespace velk::testing
