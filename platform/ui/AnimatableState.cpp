/*
 * Blends, copies and compares snapshots of a view's animatable properties, each operation limited
 * to the properties set in an AnimatableProperty bitmask. Points, rects, alpha and colour
 * components blend linearly. Transforms are split into a rotation angle, two scales and a
 * translation, blended piece by piece and rebuilt. This way a rotating view keeps its shape
 * instead of shrinking partway through.
 */
#include <velk/ui/AnimatableState.hpp>

#include <cmath>

namespace velk::ui {

namespace {

double mix(double a, double b, double t) { return a + (b - a) * t; }

// Rotation, scale and translation, so that turning views stay rigid halfway through.
struct Decomposed {
    double angle, scaleX, scaleY, tx, ty;
};

Decomposed decompose(const gfx::AffineTransform& m) {
    // sx is the length of the first column, and angle is that column's direction. sy is the
    // determinant divided by sx, so a mirrored transform gets a negative sy. For a 90-degree
    // rotation (a 0, b 1, c -1, d 0), this gives angle pi/2, sx 1 and sy (0 - (-1)) / 1 = 1. When
    // sx is 0, angle is atan2(0, 0) = 0 and sy falls back to the second column's length.
    double sx = std::hypot(m.a, m.b);
    double angle = std::atan2(m.b, m.a);
    double sy = sx == 0 ? std::hypot(m.c, m.d) : (m.a * m.d - m.b * m.c) / sx;
    return {angle, sx, sy, m.tx, m.ty};
}

gfx::AffineTransform compose(const Decomposed& d) {
    double co = std::cos(d.angle), s = std::sin(d.angle);
    // The inverse of decompose: the first column is (scaleX cos, scaleX sin) and the second is
    // (-scaleY sin, scaleY cos).
    return {d.scaleX * co, d.scaleX * s, -d.scaleY * s, d.scaleY * co, d.tx, d.ty};
}

gfx::AffineTransform mixTransform(const gfx::AffineTransform& a, const gfx::AffineTransform& b, double t) {
    Decomposed x = decompose(a), y = decompose(b);
    // Halfway from identity to a 90-degree rotation this gives angle pi/4 with both scales at 1.
    // Mixing the raw entries would instead give a column length of about 0.707.
    return compose({mix(x.angle, y.angle, t), mix(x.scaleX, y.scaleX, t), mix(x.scaleY, y.scaleY, t), mix(x.tx, y.tx, t),
                    mix(x.ty, y.ty, t)});
}

}  // namespace

AnimatableState AnimatableState::interpolated(const AnimatableState& to, double t, unsigned properties) const {
    AnimatableState s = *this;
    if (properties & kAnimateCenter) s.center = {mix(center.x, to.center.x, t), mix(center.y, to.center.y, t)};
    if (properties & kAnimateBounds)
        s.bounds = {mix(bounds.x(), to.bounds.x(), t), mix(bounds.y(), to.bounds.y(), t),
                    mix(bounds.width(), to.bounds.width(), t), mix(bounds.height(), to.bounds.height(), t)};
    // At t >= 1 the target transform is used exactly, so the end state carries no rounding from
    // the decompose and compose round trip.
    if (properties & kAnimateTransform) s.transform = t >= 1 ? to.transform : mixTransform(transform, to.transform, t);
    if (properties & kAnimateAlpha) s.alpha = mix(alpha, to.alpha, t);
    if (properties & kAnimateBackgroundColor)
        s.backgroundColor = {mix(backgroundColor.red, to.backgroundColor.red, t),
                             mix(backgroundColor.green, to.backgroundColor.green, t),
                             mix(backgroundColor.blue, to.backgroundColor.blue, t),
                             mix(backgroundColor.alpha, to.backgroundColor.alpha, t)};
    return s;
}

AnimatableState AnimatableState::replacing(const AnimatableState& source, unsigned properties) const {
    AnimatableState s = *this;
    if (properties & kAnimateCenter) s.center = source.center;
    if (properties & kAnimateBounds) s.bounds = source.bounds;
    if (properties & kAnimateTransform) s.transform = source.transform;
    if (properties & kAnimateAlpha) s.alpha = source.alpha;
    if (properties & kAnimateBackgroundColor) s.backgroundColor = source.backgroundColor;
    return s;
}

unsigned AnimatableState::differences(const AnimatableState& other, unsigned properties) const {
    unsigned d = 0;
    if (!(center == other.center)) d |= kAnimateCenter;
    if (!(bounds == other.bounds)) d |= kAnimateBounds;
    if (!(transform == other.transform)) d |= kAnimateTransform;
    if (alpha != other.alpha) d |= kAnimateAlpha;
    if (!(backgroundColor == other.backgroundColor)) d |= kAnimateBackgroundColor;
    // All five properties are compared, and then the result is masked to the requested ones.
    return d & properties;
}

}  // namespace velk::ui
