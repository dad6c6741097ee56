/*
 * A Touch keeps its current and previous window locations and timestamps; update shifts the
 * current values into the previous ones, and locationIn converts through the given view.
 */
#include <velk/ui/Touch.hpp>

#include <velk/ui/View.hpp>

namespace velk::ui {

// The previous values start equal to the current ones.
Touch::Touch(gfx::Point locationInWindow, TouchPhase phase, double timestamp, int tapCount)
    : location_(locationInWindow), previous_(locationInWindow), phase_(phase), timestamp_(timestamp), previousTimestamp_(timestamp), tapCount_(tapCount) {}

gfx::Point Touch::locationIn(const View* view) const {
    return view ? view->convertFromWindow(location_) : location_;
}

gfx::Point Touch::previousLocationIn(const View* view) const {
    return view ? view->convertFromWindow(previous_) : previous_;
}

void Touch::update(gfx::Point locationInWindow, TouchPhase phase, double timestamp) {
    previous_ = location_;
    location_ = locationInWindow;
    phase_ = phase;
    previousTimestamp_ = timestamp_;
    timestamp_ = timestamp;
}

}  // namespace velk::ui
