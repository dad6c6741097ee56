/*
 * Trims a path to a fraction of its length and runs a linear, time-based animation of strokeEnd.
 * trimmed flattens the path into polylines, turning each cubic curve into 24 chords, and sums
 * their length. It then walks every segment, keeping the stretch that lies between the start and
 * end fractions as moveTo/lineTo pieces. The animation stores only its start value, start time and
 * duration. It is evaluated on demand against the main run loop's clock, so presentationStrokeEnd
 * and isAnimating need no timer.
 */
#include <velk/ui/ShapeLayer.hpp>

#include <algorithm>
#include <cmath>
#include <vector>

#include <velk/base/RunLoop.hpp>

namespace velk::ui {

namespace {
// Curves become this many straight pieces when measured.
constexpr int kCurveSteps = 24;

// Cubic Bézier point from Bernstein weights: t = 0 gives p0 and t = 1 gives p3.
gfx::Point bezier(gfx::Point p0, gfx::Point p1, gfx::Point p2, gfx::Point p3, double t) {
    double u = 1 - t;
    double a = u * u * u, b = 3 * u * u * t, c = 3 * u * t * t, d = t * t * t;
    return {a * p0.x + b * p1.x + c * p2.x + d * p3.x, a * p0.y + b * p1.y + c * p2.y + d * p3.y};
}

// The path as polylines, one per subpath.
std::vector<std::vector<gfx::Point>> flatten(const gfx::Path& path) {
    std::vector<std::vector<gfx::Point>> lines;
    gfx::Point start{}, current{};
    for (const auto& e : path.elements()) {
        switch (e.kind) {
            case gfx::Path::Kind::move:
                lines.push_back({e.points[0]});
                start = current = e.points[0];
                break;
            case gfx::Path::Kind::line:
                // A line with no preceding move opens a polyline at the current point, which is
                // (0, 0) before any move.
                if (lines.empty()) lines.push_back({current});
                lines.back().push_back(e.points[0]);
                current = e.points[0];
                break;
            case gfx::Path::Kind::curve:
                if (lines.empty()) lines.push_back({current});
                // Starts at i = 1 because the curve's start point is already the polyline's last
                // point.
                for (int i = 1; i <= kCurveSteps; ++i)
                    lines.back().push_back(bezier(current, e.points[0], e.points[1], e.points[2], double(i) / kCurveSteps));
                current = e.points[2];
                break;
            case gfx::Path::Kind::close:
                // Appending the subpath's start makes the closing edge count toward the length.
                if (!lines.empty()) lines.back().push_back(start);
                current = start;
                break;
        }
    }
    return lines;
}
}  // namespace

gfx::Path ShapeLayer::trimmed(const gfx::Path& path, double start, double end) {
    start = std::clamp(start, 0.0, 1.0);
    end = std::clamp(end, 0.0, 1.0);
    // The full range returns the path itself with its curves intact. Any real trim comes back as
    // straight segments only.
    if (start <= 0 && end >= 1) return path;
    gfx::Path out;
    if (end <= start) return out;
    auto lines = flatten(path);
    double total = 0;
    for (const auto& line : lines)
        for (std::size_t i = 1; i < line.size(); ++i) total += std::hypot(line[i].x - line[i - 1].x, line[i].y - line[i - 1].y);
    // Example: total 200, start 0.25 and end 0.75 keep distances 50 through 150.
    double from = start * total, to = end * total, walked = 0;
    for (const auto& line : lines) {
        bool drawing = false;
        for (std::size_t i = 1; i < line.size(); ++i) {
            gfx::Point a = line[i - 1], b = line[i];
            double len = std::hypot(b.x - a.x, b.y - a.y);
            // s and e are the overlap of this segment's distance range [walked, walked + len] with
            // [from, to].
            double s = std::max(from, walked), e = std::min(to, walked + len);
            if (len > 0 && e > s) {
                auto at = [&](double d) { double t = (d - walked) / len; return gfx::Point{a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t}; };
                // A new run opens only after a skipped segment or at a new polyline, so adjacent
                // kept segments join into one subpath.
                if (!drawing) out.moveTo(at(s));
                out.lineTo(at(e));
                drawing = true;
            } else {
                drawing = false;
            }
            walked += len;
        }
    }
    return out;
}

double ShapeLayer::presentationStrokeEnd() const {
    // With no animation ever started, the model value is the screen value.
    if (animationDuration_ <= 0) return strokeEnd;
    double t = (base::RunLoop::main().clock().now() - animationStart_) / animationDuration_;
    if (t >= 1) return strokeEnd;
    // Example: from 0 to 1 over 2 s, 0.5 s in, gives t = 0.25 and a result of 0.25. max keeps t
    // from going negative if the clock reads before the start.
    return animationFrom_ + (strokeEnd - animationFrom_) * std::max(0.0, t);
}

bool ShapeLayer::isAnimating() const {
    if (animationDuration_ > 0 && base::RunLoop::main().clock().now() < animationStart_ + animationDuration_) return true;
    return Layer::isAnimating();
}

void ShapeLayer::animateStrokeEnd(double to, double duration) {
    // Starting from the on-screen value means a new target set mid-animation continues from where
    // the stroke is rather than jumping.
    animationFrom_ = presentationStrokeEnd();
    animationStart_ = base::RunLoop::main().clock().now();
    animationDuration_ = duration;
    strokeEnd = to;
}

}  // namespace velk::ui
