/*
 * Fills a layer's bounds, rounded when it has a corner radius, with a linear gradient whose start
 * and end points are given in unit coordinates of those bounds.
 */
#include <velk/ui/GradientLayer.hpp>

#include <velk/gfx/Canvas.hpp>
#include <velk/gfx/Path.hpp>

namespace velk::ui {

void GradientLayer::draw(gfx::Canvas& canvas, const gfx::Rect& bounds) const {
    if (bounds.width() <= 0 || bounds.height() <= 0) return;
    const gfx::Path outline =
        cornerRadius > 0 ? gfx::Path::roundedRect(bounds, cornerRadii()) : gfx::Path::rect(bounds);
    const auto place = [&bounds](gfx::Point unit) {
        // Bounds at (10, 20) sized 100 by 50 map (0.5, 1) to (60, 70).
        return gfx::Point{bounds.x() + unit.x * bounds.width(), bounds.y() + unit.y * bounds.height()};
    };
    canvas.fillLinearGradient(outline, colors, locations, place(startPoint), place(endPoint));
}

}  // namespace velk::ui
