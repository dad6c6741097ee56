#pragma once
#include <velk/ui/AnimatableState.hpp>
#include <velk/ui/AnimationCurve.hpp>

namespace velk::ui {

// One in-flight animation of some properties of a view, on the main run loop's clock.
struct ViewAnimation {
    unsigned properties = 0;
    AnimatableState from;
    AnimatableState to;
    double start = 0;
    double duration = 0;
    AnimationCurve curve = AnimationCurve::easeInOut;

    double end() const { return start + duration; }
    // Curved progress at `now`: 0 before the start (the from values show during a delay), 1 at the end.
    double progress(double now) const {
        if (now <= start || duration <= 0) return now >= end() ? 1 : 0;
        return now >= end() ? 1 : applyCurve(curve, (now - start) / duration);
    }
};

}  // namespace velk::ui
