/*
 * Plain value types for points, sizes, insets, corner radii and rectangles, each compared field by
 * field. Rect keeps whatever origin and size it was given, negative sizes included. Its min/max
 * accessors and standardized() read it as the area spanned, and intersection and union standardize
 * both sides first.
 */
#pragma once
#include <algorithm>
#include <cmath>

#include <velk/base/Export.hpp>

namespace velk::gfx {

struct Point {
    double x = 0, y = 0;
    bool operator==(const Point&) const = default;
};

struct Size {
    double width = 0, height = 0;
    bool operator==(const Size&) const = default;
};

struct EdgeInsets {
    double top = 0, left = 0, bottom = 0, right = 0;
    bool operator==(const EdgeInsets&) const = default;
};

// Radii of a rounded rectangle, one per corner.
struct CornerRadii {
    double topLeft = 0, topRight = 0, bottomRight = 0, bottomLeft = 0;

    static CornerRadii all(double r) { return {r, r, r, r}; }
    bool isZero() const { return topLeft == 0 && topRight == 0 && bottomRight == 0 && bottomLeft == 0; }
    bool operator==(const CornerRadii&) const = default;
};

struct VELK_EXPORT Rect {
    Point origin;
    Size size;

    Rect() = default;
    Rect(double x, double y, double width, double height) : origin{x, y}, size{width, height} {}
    Rect(Point o, Size s) : origin(o), size(s) {}

    double x() const { return origin.x; }
    double y() const { return origin.y; }
    double width() const { return size.width; }
    double height() const { return size.height; }
    // With a negative width, the origin is the right edge: Rect(10,0,-4,1) spans x 6...10.
    double minX() const { return std::min(origin.x, origin.x + size.width); }
    double minY() const { return std::min(origin.y, origin.y + size.height); }
    double maxX() const { return std::max(origin.x, origin.x + size.width); }
    double maxY() const { return std::max(origin.y, origin.y + size.height); }
    double midX() const { return (minX() + maxX()) / 2; }
    double midY() const { return (minY() + maxY()) / 2; }
    // Only a zero side counts as empty; a negative side does not.
    bool isEmpty() const { return size.width == 0 || size.height == 0; }

    // Same rectangle with non-negative width and height.
    Rect standardized() const { return {minX(), minY(), maxX() - minX(), maxY() - minY()}; }
    // Half-open: the max edges are outside, so two rectangles that share an edge never both
    // contain a point on it.
    bool contains(Point p) const { return p.x >= minX() && p.x < maxX() && p.y >= minY() && p.y < maxY(); }
    Rect offsetBy(double dx, double dy) const { return {origin.x + dx, origin.y + dy, size.width, size.height}; }
    // Insets both sides by dx and dy. A negative value grows the rectangle, and an inset larger
    // than half a side leaves a negative size.
    Rect insetBy(double dx, double dy) const { return {origin.x + dx, origin.y + dy, size.width - 2 * dx, size.height - 2 * dy}; }
    Rect inset(const EdgeInsets& i) const {
        return {origin.x + i.left, origin.y + i.top, size.width - i.left - i.right, size.height - i.top - i.bottom};
    }
    Rect intersection(const Rect& o) const {
        Rect a = standardized(), b = o.standardized();
        double x0 = std::max(a.minX(), b.minX()), y0 = std::max(a.minY(), b.minY());
        double x1 = std::min(a.maxX(), b.maxX()), y1 = std::min(a.maxY(), b.maxY());
        // Disjoint rectangles, and rectangles that only touch along an edge, give the default zero
        // rectangle at the origin.
        if (x1 <= x0 || y1 <= y0) return {};
        return {x0, y0, x1 - x0, y1 - y0};
    }
    Rect unionWith(const Rect& o) const {
        Rect a = standardized(), b = o.standardized();
        double x0 = std::min(a.minX(), b.minX()), y0 = std::min(a.minY(), b.minY());
        double x1 = std::max(a.maxX(), b.maxX()), y1 = std::max(a.maxY(), b.maxY());
        // Empty rectangles are not skipped: a zero-size rectangle far away still stretches the
        // union to reach it.
        return {x0, y0, x1 - x0, y1 - y0};
    }

    bool operator==(const Rect&) const = default;
};

}  // namespace velk::gfx
