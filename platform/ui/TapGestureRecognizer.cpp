/*
 * Treats one touch as a tap. It keeps where the finger went down, and fails while still possible
 * once the finger strays more than kAllowableMovement points in a straight line. On lift it ends
 * if the touch's tap count reaches the required count, else fails.
 */
#include <velk/ui/TapGestureRecognizer.hpp>

#include <cmath>

#include <velk/ui/Touch.hpp>
#include <velk/ui/InterfaceClass.hpp>

namespace velk::ui {

void TapGestureRecognizer::touchesBegan(const Touch& touch) { start_ = touch.locationInWindow(); }

void TapGestureRecognizer::touchesMoved(const Touch& touch) {
    gfx::Point p = touch.locationInWindow();
    if (state() == State::possible && std::hypot(p.x - start_.x, p.y - start_.y) > kAllowableMovement)
        setState(State::failed);
}

void TapGestureRecognizer::touchesEnded(const Touch& touch) {
    if (state() != State::possible) return;
    if (touch.tapCount() >= tapsRequired_) setState(State::ended);
    else setState(State::failed);
}

void TapGestureRecognizer::describe(InterfaceClass<TapGestureRecognizer>& c) {
    c.property("numberOfTapsRequired", &TapGestureRecognizer::setNumberOfTapsRequired);
}

}  // namespace velk::ui
