/*
 * Builds vector paths as a list of move, line, cubic-curve and close elements, keeping the
 * subpath's start and the current point so that close() returns to the start and a line or curve
 * with no current point begins with a move. Rectangles, rounded rectangles, ellipses and arcs are
 * built only from these, with corners and arc segments approximated by cubics. bounds() boxes the
 * stored points, and contains() flattens curves into chords and sums signed ray crossings for a
 * non-zero winding test.
 */
#include <velk/gfx/Path.hpp>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace velk::gfx {
namespace {

// Control-point distance for a cubic approximating a quarter circle of radius 1.
constexpr double kKappa = 0.5522847498307936;

// Bernstein form of the cubic: t = 0 gives p0 and t = 1 gives p3.
Point cubicAt(Point p0, Point p1, Point p2, Point p3, double t) {
    double u = 1 - t;
    return {u * u * u * p0.x + 3 * u * u * t * p1.x + 3 * u * t * t * p2.x + t * t * t * p3.x,
            u * u * u * p0.y + 3 * u * u * t * p1.y + 3 * u * t * t * p2.y + t * t * t * p3.y};
}

// Winding contribution of the edge a->b for a ray from p towards +x.
int crossing(Point a, Point b, Point p) {
    // Upward edges with p to their left count +1 and downward edges with p to their right count
    // -1; the half-open y test counts a ray through a shared vertex once, and a zero-length edge
    // never counts.
    if (a.y <= p.y) {
        if (b.y > p.y && (b.x - a.x) * (p.y - a.y) - (p.x - a.x) * (b.y - a.y) > 0) return 1;
    } else if (b.y <= p.y && (b.x - a.x) * (p.y - a.y) - (p.x - a.x) * (b.y - a.y) < 0) {
        return -1;
    }
    return 0;
}

}  // namespace

Path Path::rect(const Rect& r) {
    Path p;
    p.addRect(r);
    return p;
}

Path Path::roundedRect(const Rect& r, double radius) { return roundedRect(r, CornerRadii::all(radius)); }

Path Path::roundedRect(const Rect& r, const CornerRadii& radii) {
    Path p;
    p.addRoundedRect(r, radii);
    return p;
}

Path Path::ellipse(const Rect& r) {
    Path p;
    p.addEllipse(r);
    return p;
}

void Path::moveTo(Point p) {
    elements_.push_back({Kind::move, {p, {}, {}}});
    start_ = current_ = p;
}

void Path::lineTo(Point p) {
    // With no current point a line becomes a move, so no path starts with a line element.
    if (!current_) return moveTo(p);
    elements_.push_back({Kind::line, {p, {}, {}}});
    current_ = p;
}

void Path::curveTo(Point control1, Point control2, Point end) {
    // Unlike lineTo, the curve is still added after the implied move.
    if (!current_) moveTo(control1);
    elements_.push_back({Kind::curve, {control1, control2, end}});
    current_ = end;
}

void Path::close() {
    // A close with no current point adds nothing; afterwards the next lineTo continues from the
    // subpath's start.
    if (!current_) return;
    elements_.push_back({Kind::close, {}});
    current_ = start_;
}

void Path::addRect(const Rect& r) {
    Rect s = r.standardized();
    elements_.reserve(elements_.size() + 5);  // views make one every frame: one allocation, not four
    moveTo({s.minX(), s.minY()});
    lineTo({s.maxX(), s.minY()});
    lineTo({s.maxX(), s.maxY()});
    lineTo({s.minX(), s.maxY()});
    close();
}

bool Path::isRect() const {
    const auto& e = elements_;
    using K = Kind;
    // Only the exact five-element shape addRect makes qualifies; the same corners added
    // counter-clockwise fail the corner check below.
    if (e.size() != 5 || e[0].kind != K::move || e[1].kind != K::line || e[2].kind != K::line || e[3].kind != K::line ||
        e[4].kind != K::close)
        return false;
    const Point min = e[0].points[0], max = e[2].points[0];
    return min.x <= max.x && min.y <= max.y && e[1].points[0] == Point{max.x, min.y} &&
           e[3].points[0] == Point{min.x, max.y};
}

void Path::addRoundedRect(const Rect& r, const CornerRadii& radii) {
    Rect s = r.standardized();
    // Radii are clamped to half the shorter side and at least 0: a 100 by 40 rect with radius 30
    // gets 20, so the short sides' straight runs shrink to nothing.
    double limit = std::min(s.width(), s.height()) / 2;
    auto clampRadius = [limit](double v) { return std::clamp(v, 0.0, limit); };
    double tl = clampRadius(radii.topLeft), tr = clampRadius(radii.topRight);
    double br = clampRadius(radii.bottomRight), bl = clampRadius(radii.bottomLeft);
    double x0 = s.minX(), y0 = s.minY(), x1 = s.maxX(), y1 = s.maxY();
    double k = kKappa;
    elements_.reserve(elements_.size() + 10);
    // Clockwise on screen from the top edge; each corner is a quarter-circle curve.
    moveTo({x0 + tl, y0});
    lineTo({x1 - tr, y0});
    // A zero radius adds no curve, leaving two consecutive lines that meet in a sharp corner.
    if (tr > 0) curveTo({x1 - tr + tr * k, y0}, {x1, y0 + tr - tr * k}, {x1, y0 + tr});
    lineTo({x1, y1 - br});
    if (br > 0) curveTo({x1, y1 - br + br * k}, {x1 - br + br * k, y1}, {x1 - br, y1});
    lineTo({x0 + bl, y1});
    if (bl > 0) curveTo({x0 + bl - bl * k, y1}, {x0, y1 - bl + bl * k}, {x0, y1 - bl});
    lineTo({x0, y0 + tl});
    if (tl > 0) curveTo({x0, y0 + tl - tl * k}, {x0 + tl - tl * k, y0}, {x0 + tl, y0});
    close();
}

void Path::addEllipse(const Rect& r) {
    Rect s = r.standardized();
    double cx = s.midX(), cy = s.midY(), rx = s.width() / 2, ry = s.height() / 2;
    double kx = rx * kKappa, ky = ry * kKappa;
    // Starts at the rightmost point and passes through the bottom (cy + ry) first: clockwise on a
    // y-down screen.
    moveTo({cx + rx, cy});
    curveTo({cx + rx, cy + ky}, {cx + kx, cy + ry}, {cx, cy + ry});
    curveTo({cx - kx, cy + ry}, {cx - rx, cy + ky}, {cx - rx, cy});
    curveTo({cx - rx, cy - ky}, {cx - kx, cy - ry}, {cx, cy - ry});
    curveTo({cx + kx, cy - ry}, {cx + rx, cy - ky}, {cx + rx, cy});
    close();
}

void Path::addArc(Point center, double radius, double startAngle, double endAngle, bool clockwise) {
    constexpr double kTwoPi = 2 * std::numbers::pi;
    // Angles grow clockwise on a y-down screen; a full turn at most, as the phone draws it.
    double sweep = endAngle - startAngle;
    // The sweep is brought into the chosen direction: clockwise from 0 to -π/2 gives -π/2 + 2π =
    // 3π/2, and counter-clockwise from 0 to π/2 gives π/2 - 2π = -3π/2.
    if (clockwise) {
        if (sweep < 0) sweep = std::fmod(sweep, kTwoPi) + kTwoPi;
        sweep = std::min(sweep, kTwoPi);
    } else {
        if (sweep > 0) sweep = std::fmod(sweep, kTwoPi) - kTwoPi;
        sweep = std::max(sweep, -kTwoPi);
    }
    auto at = [&](double angle) { return Point{center.x + radius * std::cos(angle), center.y + radius * std::sin(angle)}; };
    Point start = at(startAngle);
    if (current_) lineTo(start);
    else moveTo(start);
    // Each segment covers at most a quarter turn: a sweep of 3π/2 makes 3, and the 1e-9 keeps an
    // exact quarter turn from rounding up to 2. A zero sweep still makes one degenerate curve.
    int segments = std::max(1, static_cast<int>(std::ceil(std::abs(sweep) / (std::numbers::pi / 2) - 1e-9)));
    double step = sweep / segments;
    // For a quarter turn 4/3 · tan(π/8) ≈ 0.5523, the same factor as kKappa; a negative step gives
    // a negative handle, turning the tangents round.
    double handle = 4.0 / 3 * std::tan(step / 4) * radius;
    double angle = startAngle;
    for (int i = 0; i < segments; ++i) {
        double next = angle + step;
        Point a = at(angle), b = at(next);
        // Controls lie along the tangent (-sin, cos) at each end, forward from the start and
        // backward from the end.
        curveTo({a.x - handle * std::sin(angle), a.y + handle * std::cos(angle)},
                {b.x + handle * std::sin(next), b.y - handle * std::cos(next)}, b);
        angle = next;
    }
}

void Path::append(const Path& other) {
    elements_.insert(elements_.end(), other.elements_.begin(), other.elements_.end());
    // An empty or pointless other leaves this path's start and current point as they were.
    if (other.current_) {
        start_ = other.start_;
        current_ = other.current_;
    }
}

void Path::apply(const AffineTransform& t) {
    // All three point slots of every element are mapped, used or not.
    for (auto& e : elements_)
        for (auto& p : e.points) p = t.apply(p);
    if (start_) start_ = t.apply(*start_);
    if (current_) current_ = t.apply(*current_);
}

std::optional<Point> Path::currentPoint() const { return current_; }

Rect Path::bounds() const {
    bool any = false;
    double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    for (const auto& e : elements_) {
        // Only the points each kind uses are read, so unused default slots do not stretch the box.
        int count = e.kind == Kind::curve ? 3 : e.kind == Kind::close ? 0 : 1;
        for (int i = 0; i < count; ++i) {
            Point p = e.points[i];
            // The first point seeds the box so that a path away from the origin does not take in
            // (0, 0).
            if (!any) {
                x0 = x1 = p.x;
                y0 = y1 = p.y;
                any = true;
            }
            x0 = std::min(x0, p.x); x1 = std::max(x1, p.x);
            y0 = std::min(y0, p.y); y1 = std::max(y1, p.y);
        }
    }
    return any ? Rect{x0, y0, x1 - x0, y1 - y0} : Rect{};
}

bool Path::contains(Point p) const {
    // Each curve is tested as 16 chords, so points very close to a curve are judged by the chord.
    constexpr int kCurveSteps = 16;
    int winding = 0;
    Point start, current;
    for (const auto& e : elements_) {
        switch (e.kind) {
            case Kind::move:
                // Closes the previous subpath; at the first move start and current are the same
                // default point, so this adds nothing.
                winding += crossing(current, start, p);  // every subpath is closed for filling
                start = current = e.points[0];
                break;
            case Kind::line:
                winding += crossing(current, e.points[0], p);
                current = e.points[0];
                break;
            case Kind::curve: {
                Point previous = current;
                for (int i = 1; i <= kCurveSteps; ++i) {
                    Point next = cubicAt(current, e.points[0], e.points[1], e.points[2], double(i) / kCurveSteps);
                    winding += crossing(previous, next, p);
                    previous = next;
                }
                current = e.points[2];
                break;
            }
            case Kind::close:
                // Setting current to start makes the final closing edge zero-length, so a closed
                // subpath is not counted twice.
                winding += crossing(current, start, p);
                current = start;
                break;
        }
    }
    // Closes the last subpath when it had no close: a square from (0,0) to (10,10) tested at (5,5)
    // gets winding 1, from its right edge alone.
    winding += crossing(current, start, p);
    return winding != 0;
}

}  // namespace velk::gfx
