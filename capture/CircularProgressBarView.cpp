/*
 * Draws a progress ring from two shape layers that share one arc. A white full circle lies
 * underneath, and a red layer above it starts with stroke end 0. progressAnimation drives the red
 * layer's stroke end to 1.
 */
#include <velk/capture/CircularProgressBarView.hpp>

#include <numbers>

namespace velk {
namespace {

// A stroke twice the radius covers the whole disc: the ring reads as a pie filling up.
constexpr double kRadius = 8;
constexpr double kLineWidth = 16;

}  // namespace

CircularProgressBarView::CircularProgressBarView(const gfx::Rect& frame) : ui::View(frame) { createCircularPath(); }

void CircularProgressBarView::createCircularPath() {
    const gfx::Rect box = bounds();
    gfx::Path arc;
    // The arc is centered in the bounds and runs from -π/2 (the top) to 3π/2, one full turn, with
    // the clockwise flag set.
    arc.addArc({box.width() / 2, box.height() / 2}, kRadius, -std::numbers::pi / 2, 3 * std::numbers::pi / 2, true);
    for (const auto& layer : {circleLayer, progressLayer}) {
        layer->frame = box;
        layer->path = arc;
        layer->fillColor = gfx::Color::clear();
        layer->lineWidth = kLineWidth;
        // circleLayer is added first, so progressLayer is drawn over it.
        this->layer().addSublayer(layer);
    }
    circleLayer->strokeColor = gfx::Color::whiteColor();
    progressLayer->strokeColor = gfx::Color::rgba(1, 0, 0);
    // A stroke end of 0 keeps the red sector invisible until the animation starts.
    progressLayer->strokeEnd = 0;
}

void CircularProgressBarView::progressAnimation(double duration) { progressLayer->animateStrokeEnd(1.0, duration); }

}  // namespace velk
