#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include <velk/base/Export.hpp>
#include <velk/base/Object.hpp>

namespace velk::base {

// A timer on the main run loop, one-shot or repeating. The loop holds a valid timer; invalidate() stops it.
class VELK_EXPORT Timer : public std::enable_shared_from_this<Timer> {
public:
    using Block = std::function<void(Timer&)>;

    static std::shared_ptr<Timer> scheduled(double interval, bool repeats, Block block);
    // Calls the target's action by selector name; the target is held weakly.
    static std::shared_ptr<Timer> scheduled(double interval, const std::shared_ptr<Object>& target,
                                            std::string selector, bool repeats);

    void invalidate();
    bool isValid() const;
    double interval() const { return interval_; }
    // Fires now (and reschedules a repeating timer from now).
    void fire();

    Timer(double interval, bool repeats, Block block);
    ~Timer();

private:
    // Queues the next firing at fireDate_ on the main loop.
    void schedule();
    void fireScheduled();

    double interval_;
    bool repeats_;
    Block block_;
    bool valid_ = true;
    std::uint64_t pending_ = 0;
    double fireDate_ = 0;
};

}  // namespace velk::base
