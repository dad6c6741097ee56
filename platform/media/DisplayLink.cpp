#include "media/DisplayLink.hpp"

#include <cmath>

#include "base/RunLoop.hpp"

namespace velk::media {

std::shared_ptr<DisplayLink> DisplayLink::create(Handler handler, double framesPerSecond) {
    return std::shared_ptr<DisplayLink>(new DisplayLink(std::move(handler), framesPerSecond > 0 ? framesPerSecond : 60));
}

DisplayLink::~DisplayLink() {
    if (pending_) base::RunLoop::main().cancel(pending_);
}

void DisplayLink::start() {
    if (!valid_ || started_) return;
    started_ = true;
    retainedByLoop_ = shared_from_this();
    scheduleNext();
}

void DisplayLink::invalidate() {
    valid_ = false;
    if (pending_) base::RunLoop::main().cancel(pending_);
    pending_ = 0;
    retainedByLoop_.reset();  // may release this link: touch nothing after it
}

void DisplayLink::scheduleNext() {
    auto& loop = base::RunLoop::main();
    const double now = loop.clock().now();
    const double period = duration();
    // The next refresh strictly after now; a small margin keeps a refresh due right now from firing twice.
    const double refresh = (std::floor(now / period + 1e-9) + 1) * period;
    std::weak_ptr<DisplayLink> weak = weak_from_this();
    pending_ = loop.asyncAfter(refresh - now, [weak, refresh] {
        if (auto link = weak.lock()) link->fire(refresh);
    });
}

void DisplayLink::fire(double refresh) {
    pending_ = 0;
    if (!valid_) return;
    auto keep = shared_from_this();  // the handler may invalidate the link
    if (!paused_) {
        timestamp_ = refresh;
        handler_(*this);
    }
    if (valid_) scheduleNext();
}

}  // namespace velk::media
