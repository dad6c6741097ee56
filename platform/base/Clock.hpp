#pragma once
#include <functional>
#include <mutex>

#include <velk/base/Export.hpp>

namespace velk::base {

// Monotonic time in seconds. The run loop schedules against it; tests swap in a ManualClock.
class VELK_EXPORT Clock {
public:
    virtual ~Clock() = default;
    virtual double now() const = 0;
    // Wall-clock seconds since 1970 (file names, log dates).
    virtual double secondsSince1970() const = 0;
};

class VELK_EXPORT SystemClock final : public Clock {
public:
    double now() const override;
    double secondsSince1970() const override;
};

// Time that moves only when a test says so. advance() walks through every deadline of the main
// run loop that falls due, in order, running what is due at each (work queued meanwhile included).
class VELK_EXPORT ManualClock final : public Clock {
public:
    explicit ManualClock(double start = 0, double epoch = 1'700'000'000);
    double now() const override;
    double secondsSince1970() const override;

    void advance(double seconds);
    void set(double now);

private:
    mutable std::mutex mutex_;
    double now_;
    double epochOffset_;
};

}  // namespace velk::base
