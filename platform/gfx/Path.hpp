#pragma once
#include <optional>
#include <vector>

#include <velk/gfx/AffineTransform.hpp>
#include <velk/gfx/Geometry.hpp>

namespace velk::gfx {

// A vector path in points: moves, lines, cubic curves and closes. Arcs and ellipses become curves.
class Path {
public:
    enum class Kind { move, line, curve, close };
    struct Element {
        Kind kind;
        Point points[3];  // move/line: [0]; curve: control 1, control 2, end
        bool operator==(const Element&) const = default;
    };

    Path() = default;
    static Path rect(const Rect& r);
    static Path roundedRect(const Rect& r, double radius);
    static Path roundedRect(const Rect& r, const CornerRadii& radii);
    static Path ellipse(const Rect& r);

    void moveTo(Point p);
    void lineTo(Point p);
    void curveTo(Point control1, Point control2, Point end);
    void close();
    void addRect(const Rect& r);
    // Radii larger than half a side are reduced so neighbouring corners meet.
    void addRoundedRect(const Rect& r, const CornerRadii& radii);
    void addEllipse(const Rect& r);
    // Angles in radians from the +x axis; clockwise as seen on screen (y down). Joins the current point with a line.
    void addArc(Point center, double radius, double startAngle, double endAngle, bool clockwise);
    void append(const Path& other);
    void apply(const AffineTransform& t);

    const std::vector<Element>& elements() const { return elements_; }
    bool isEmpty() const { return elements_.empty(); }
    std::optional<Point> currentPoint() const;
    // Box around all points, control points included.
    Rect bounds() const;
    // Whether the path is just the rectangle addRect makes of its bounds.
    bool isRect() const;
    // Non-zero winding fill test.
    bool contains(Point p) const;

    bool operator==(const Path&) const = default;

private:
    std::vector<Element> elements_;
    std::optional<Point> start_;    // where close() returns to
    std::optional<Point> current_;
};

}  // namespace velk::gfx
