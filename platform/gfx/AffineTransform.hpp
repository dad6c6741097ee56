/*
 * A 2-D affine transform in the row-vector form, with factories, composition, inversion and
 * application to points, sizes and rectangles.
 */
#pragma once
#include <cmath>

#include <velk/base/Export.hpp>
#include <velk/gfx/Geometry.hpp>

namespace velk::gfx {

// [a b 0; c d 0; tx ty 1], applied to row vectors as on the phone: x' = a x + c y + tx, y' = b x + d y + ty.
struct VELK_EXPORT AffineTransform {
    double a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;

    static AffineTransform identity() { return {}; }
    static AffineTransform rotation(double radians) {
        double s = std::sin(radians), co = std::cos(radians);
        return {co, s, -s, co, 0, 0};
    }
    static AffineTransform scale(double sx, double sy) { return {sx, 0, 0, sy, 0, 0}; }
    static AffineTransform translation(double x, double y) { return {1, 0, 0, 1, x, y}; }

    bool isIdentity() const { return a == 1 && b == 0 && c == 0 && d == 1 && tx == 0 && ty == 0; }

    // this then other (the phone's concatenating(other)).
    AffineTransform concatenating(const AffineTransform& o) const {
        // The product this × o, so a point goes through this first:
        // translation(1,0).concatenating(scale(2,2)) gives tx = 1·2 = 2, sending (0,0) to (2,0).
        return {a * o.a + b * o.c,         a * o.b + b * o.d,
                c * o.a + d * o.c,         c * o.b + d * o.d,
                tx * o.a + ty * o.c + o.tx, tx * o.b + ty * o.d + o.ty};
    }
    // The rotation is applied before the existing transform, because it stands first in the
    // product.
    AffineTransform rotated(double radians) const { return rotation(radians).concatenating(*this); }
    AffineTransform scaled(double sx, double sy) const { return scale(sx, sy).concatenating(*this); }
    AffineTransform translated(double x, double y) const { return translation(x, y).concatenating(*this); }

    AffineTransform inverted() const {
        double det = a * d - b * c;
        // A singular transform has no inverse; it comes back unchanged rather than dividing by
        // zero.
        if (det == 0) return *this;
        return {d / det, -b / det, -c / det, a / det, (c * ty - d * tx) / det, (b * tx - a * ty) / det};
    }

    Point apply(Point p) const { return {a * p.x + c * p.y + tx, b * p.x + d * p.y + ty}; }
    // No tx or ty: a size is a difference of points, in which translation cancels. The result may
    // be negative.
    Size apply(Size s) const { return {a * s.width + c * s.height, b * s.width + d * s.height}; }
    // The bounding box of the transformed rectangle.
    Rect apply(const Rect& r) const {
        Point p[4] = {apply(Point{r.minX(), r.minY()}), apply(Point{r.maxX(), r.minY()}),
                      apply(Point{r.minX(), r.maxY()}), apply(Point{r.maxX(), r.maxY()})};
        // Seeded from the first corner; under rotation the box is larger than the rectangle
        // itself.
        double x0 = p[0].x, x1 = p[0].x, y0 = p[0].y, y1 = p[0].y;
        for (const Point& q : p) {
            x0 = std::fmin(x0, q.x); x1 = std::fmax(x1, q.x);
            y0 = std::fmin(y0, q.y); y1 = std::fmax(y1, q.y);
        }
        return {x0, y0, x1 - x0, y1 - y0};
    }

    bool operator==(const AffineTransform&) const = default;
};

}  // namespace velk::gfx
