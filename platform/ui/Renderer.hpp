#pragma once
#include <velk/gfx/Canvas.hpp>
#include <velk/gfx/Image.hpp>

namespace velk::ui {

class Layer;
class View;
struct AnimatableState;

// Draws a view tree as it is on screen now (presentation values of running animations included):
// backgrounds, corner radii, borders, masks, clipping, transforms, alpha, and each view's own draw(). What opaque
// views above hide whole (whole pixels of an opaque square background) is not drawn at all.
class Renderer {
public:
    // The tree under `root` in root's bounds, at `scale` pixels per point, or fewer where the picture would pass
    // gfx::Image::kMaxPicturePixels (the image's scale says which).
    static gfx::Image render(const View& root, double scale);
    // Draws `view` (not its superview's placement) into a canvas whose user space is the view's bounds.
    static void drawContents(gfx::Canvas& canvas, const View& view);

private:
    static void drawContents(gfx::Canvas& canvas, const View& view, const AnimatableState& state);
    static void drawSubview(gfx::Canvas& canvas, const View& view);
    static void drawSublayer(gfx::Canvas& canvas, const Layer& layer);
};

}  // namespace velk::ui
