#pragma once
#include <vector>

#include <velk/gfx/Color.hpp>
#include <velk/gfx/Geometry.hpp>
#include <velk/ui/Layer.hpp>

namespace velk::ui {

// A layer filled with colours blended along a line, inside its rounded outline. The two points are in the
// unit square of the layer's bounds: (0, 0) the top left, (1, 1) the bottom right.
class GradientLayer : public Layer {
public:
    std::vector<gfx::Color> colors;
    // Each colour's place on the line in 0...1; empty spreads them evenly.
    std::vector<double> locations;
    gfx::Point startPoint{0.5, 0};
    gfx::Point endPoint{0.5, 1};

    void draw(gfx::Canvas& canvas, const gfx::Rect& bounds) const override;
};

}  // namespace velk::ui
