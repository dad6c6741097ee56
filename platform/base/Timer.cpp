#include <velk/base/Timer.hpp>

#include <cmath>

#include <velk/base/MainThreadChecker.hpp>
#include <velk/base/RunLoop.hpp>

namespace velk::base {

namespace {

double now() {
    return RunLoop::main().clock().now();
}

}  // namespace

std::shared_ptr<Timer> Timer::scheduled(double interval, bool repeats, Block block) {
    MainThreadChecker::check();
    auto timer = std::make_shared<Timer>(interval, repeats, std::move(block));
    timer->fireDate_ = now() + timer->interval_;
    timer->schedule();
    return timer;
}

std::shared_ptr<Timer> Timer::scheduled(double interval, const std::shared_ptr<Object>& target, std::string selector,
                                        bool repeats) {
    std::weak_ptr<Object> weakTarget = target;
    return scheduled(interval, repeats, [weakTarget, selector = std::move(selector)](Timer& timer) {
        if (auto object = weakTarget.lock()) {
            object->perform(selector);
        } else {
            timer.invalidate();  // the target is gone, so the timer has nothing left to do
        }
    });
}

// A zero or negative interval would spin the loop; the smallest interval is a tenth of a millisecond.
Timer::Timer(double interval, bool repeats, Block block)
    : interval_(interval > 0.0001 ? interval : 0.0001), repeats_(repeats), block_(std::move(block)) {}

Timer::~Timer() = default;

void Timer::schedule() {
    // The loop's task holds the timer strongly, so a valid timer lives while it is scheduled.
    pending_ = RunLoop::main().asyncAfter(fireDate_ - now(), [self = shared_from_this()] { self->fireScheduled(); });
}

void Timer::fireScheduled() {
    pending_ = 0;
    if (!valid_) return;
    if (repeats_) {
        // Skips the firings a late loop missed rather than running them back to back.
        const double current = now();
        fireDate_ += interval_;
        if (fireDate_ <= current) fireDate_ += interval_ * (std::floor((current - fireDate_) / interval_) + 1);
        schedule();
        block_(*this);
    } else {
        block_(*this);
        valid_ = false;  // a one-shot timer is still valid inside its own block
    }
}

void Timer::fire() {
    MainThreadChecker::check();
    if (!valid_) return;
    auto keepAlive = weak_from_this().lock();
    if (repeats_) {
        RunLoop::main().cancel(pending_);
        fireDate_ = now() + interval_;
        schedule();
        block_(*this);
    } else {
        block_(*this);
        invalidate();
    }
}

void Timer::invalidate() {
    MainThreadChecker::check();
    valid_ = false;
    if (pending_ != 0) {
        RunLoop::main().cancel(pending_);
        pending_ = 0;
    }
}

bool Timer::isValid() const {
    return valid_;
}

}  // namespace velk::base
