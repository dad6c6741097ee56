/*
 * Follows one touch in window coordinates: where it started, where it is and how fast it last
 * moved. A move at least kHysteresis from the start takes the state from possible to began, and
 * later moves to changed. Lifting the finger ends a started pan or fails one that never went far
 * enough. Translation and velocity are read in a view's coordinates by mapping them as vectors,
 * and setTranslation moves the start so that the translation reads the given value.
 */
#include <velk/ui/PanGestureRecognizer.hpp>

#include <cmath>

#include <velk/ui/Touch.hpp>

namespace velk::ui {

namespace {
// A vector in window coordinates seen in a view's coordinates (its rotation and scale undone).
gfx::Point vectorIn(const View* view, gfx::Point v) {
    if (!view) return v;
    // Subtracting the origin's image drops the view's offset, so only its rotation and scale act
    // on the vector.
    gfx::Point o = view->convertFromWindow({0, 0}), p = view->convertFromWindow(v);
    return {p.x - o.x, p.y - o.y};
}
gfx::Point vectorToWindow(const View* view, gfx::Point v) {
    if (!view) return v;
    gfx::Point o = view->convertToWindow({0, 0}), p = view->convertToWindow(v);
    return {p.x - o.x, p.y - o.y};
}
}  // namespace

gfx::Point PanGestureRecognizer::translationIn(const View* view) const {
    return vectorIn(view, {current_.x - start_.x, current_.y - start_.y});
}

void PanGestureRecognizer::setTranslation(gfx::Point translation, const View* view) {
    gfx::Point t = vectorToWindow(view, translation);
    // With current at (200, 100), a zero translation puts start at (200, 100), so translationIn
    // reads (0, 0) until the touch moves again.
    start_ = {current_.x - t.x, current_.y - t.y};
}

gfx::Point PanGestureRecognizer::velocityIn(const View* view) const { return vectorIn(view, velocity_); }

void PanGestureRecognizer::touchesBegan(const Touch& touch) {
    // Velocity is cleared so that a new touch never reports the last gesture's speed.
    start_ = current_ = touch.locationInWindow();
    velocity_ = {};
}

void PanGestureRecognizer::touchesMoved(const Touch& touch) {
    gfx::Point p = touch.locationInWindow(), q = touch.previousLocationInWindow();
    double dt = touch.timestamp() - touch.previousTimestamp();
    // With no time between events the previous velocity is kept, which avoids dividing by zero.
    if (dt > 0) velocity_ = {(p.x - q.x) / dt, (p.y - q.y) / dt};
    current_ = p;
    if (state() == State::possible) {
        // From a start of (0, 0), a move to (6, 8) is 10 points away and begins the pan.
        if (std::hypot(p.x - start_.x, p.y - start_.y) >= kHysteresis) setState(State::began);
    } else if (state() == State::began || state() == State::changed) {
        setState(State::changed);
    }
}

void PanGestureRecognizer::touchesEnded(const Touch& touch) {
    current_ = touch.locationInWindow();
    // A touch lifted before passing the hysteresis fails the pan, so a tap is not taken for a
    // drag.
    if (state() == State::began || state() == State::changed) setState(State::ended);
    else if (state() == State::possible) setState(State::failed);
}

}  // namespace velk::ui
