#pragma once
#include <memory>
#include <optional>

#include <velk/gfx/Path.hpp>
#include <velk/ui/Layer.hpp>

namespace velk::ui {

// A layer that draws a path: filled, stroked, or only a part of its stroke (strokeStart...strokeEnd).
// As a mask it lets through what the path covers.
class ShapeLayer : public Layer {
public:
    gfx::Path path;
    std::optional<gfx::Color> fillColor = gfx::Color::black();
    std::optional<gfx::Color> strokeColor;
    double lineWidth = 1;
    double strokeStart = 0;
    double strokeEnd = 1;

    // strokeEnd as on screen now: a running animation of it applied.
    double presentationStrokeEnd() const;
    // Animates strokeEnd linearly from its current value to `to` over `duration` seconds on the main run
    // loop's clock; the model value is `to` from now on.
    void animateStrokeEnd(double to, double duration);
    bool isAnimating() const override;
    // The part of the path between the two fractions of its length.
    static gfx::Path trimmed(const gfx::Path& path, double start, double end);

private:
    double animationFrom_ = 0;
    double animationStart_ = 0;
    double animationDuration_ = 0;
};

}  // namespace velk::ui
