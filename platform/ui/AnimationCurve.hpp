#pragma once

namespace velk::ui {

// How an animation's progress follows time.
enum class AnimationCurve { easeInOut, easeIn, easeOut, linear };

// Maps linear time progress in 0...1 to animation progress.
inline double applyCurve(AnimationCurve curve, double t) {
    switch (curve) {
        case AnimationCurve::easeIn: return t * t;
        case AnimationCurve::easeOut: return t * (2 - t);
        case AnimationCurve::linear: return t;
        case AnimationCurve::easeInOut: break;
    }
    return t * t * (3 - 2 * t);
}

}  // namespace velk::ui
