#include <velk/media/DisplayLink.hpp>

#include <cmath>

#include <velk/base/RunLoop.hpp>

namespace velk::media {

std::shared_ptr<DisplayLink> DisplayLink::create(Handler handler, double framesPerSecond) {
    const double rate = framesPerSecond > 0 ? framesPerSecond : 60;
    return std::shared_ptr<DisplayLink>(new DisplayLink(std::move(handler), rate));
}

void DisplayLink::start() {
    if (!valid_ || started_) return;
    started_ = true;
    scheduleNext();
}

void DisplayLink::invalidate() {
    valid_ = false;
    const std::uint64_t pending = pending_;
    pending_ = 0;
    if (pending) base::RunLoop::main().cancel(pending);  // may release this link: touch nothing after it
}

void DisplayLink::scheduleNext() {
    auto& loop = base::RunLoop::main();
    const double now = loop.clock().now();
    const double period = duration();
    // The next refresh strictly after now; a small margin keeps a refresh due right now from firing twice.
    const double refresh = (std::floor(now / period + 1e-9) + 1) * period;
    pending_ = loop.asyncAfter(refresh - now, [self = shared_from_this(), refresh] { self->fire(refresh); });
}

void DisplayLink::fire(double refresh) {
    pending_ = 0;
    if (!valid_) return;
    if (!paused_) {
        timestamp_ = refresh;
        handler_(*this);
    }
    if (valid_) scheduleNext();
}

}  // namespace velk::media
