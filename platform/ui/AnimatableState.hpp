#pragma once
#include <velk/base/Export.hpp>
#include <velk/gfx/AffineTransform.hpp>
#include <velk/gfx/Color.hpp>
#include <velk/gfx/Geometry.hpp>

namespace velk::ui {

// The view properties that animations move.
enum AnimatableProperty : unsigned {
    kAnimateCenter = 1 << 0,
    kAnimateBounds = 1 << 1,
    kAnimateTransform = 1 << 2,
    kAnimateAlpha = 1 << 3,
    kAnimateBackgroundColor = 1 << 4,
};

// The values of a view's animatable properties at one moment.
struct VELK_EXPORT AnimatableState {
    gfx::Point center;
    gfx::Rect bounds;
    gfx::AffineTransform transform;
    double alpha = 1;
    gfx::Color backgroundColor;

    // The properties of `properties` taken between this (t = 0) and `to` (t = 1); the rest from this.
    AnimatableState interpolated(const AnimatableState& to, double t, unsigned properties) const;
    // This state with the properties of `properties` taken from `source`.
    AnimatableState replacing(const AnimatableState& source, unsigned properties) const;
    // The properties of `properties` in which the two differ.
    unsigned differences(const AnimatableState& other, unsigned properties) const;
};

}  // namespace velk::ui
