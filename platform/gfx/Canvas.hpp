#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include <velk/gfx/AffineTransform.hpp>
#include <velk/gfx/AttributedString.hpp>
#include <velk/gfx/Color.hpp>
#include <velk/gfx/ContentMode.hpp>
#include <velk/gfx/Geometry.hpp>
#include <velk/gfx/Image.hpp>
#include <velk/gfx/Path.hpp>
#include <velk/gfx/TextOptions.hpp>

namespace velk::gfx {

class UnwrappedText;
class WrappedText;

// Drawing in points into a bitmap of size x scale pixels (cairo underneath). Not thread-safe; one thread per canvas.
class Canvas {
public:
    // A transparent bitmap.
    Canvas(Size size, double scale);
    // Draws over a copy of `image`, in its points.
    explicit Canvas(const Image& image);
    // Draws straight into pixels the caller owns, in Image's layout (video frames), without copying;
    // they must outlive the canvas. image() and finish() give the empty image then. They start transparent: what the
    // drawing leaves uncovered is zeroed by the time the canvas goes (a recycled frame's older picture), and what
    // opaque paint covers is not cleared first.
    Canvas(std::uint8_t* pixels, int pixelWidth, int pixelHeight, int stride, double scale);
    ~Canvas();
    Canvas(Canvas&&) noexcept;
    Canvas& operator=(Canvas&&) noexcept;
    Canvas(const Canvas&) = delete;
    Canvas& operator=(const Canvas&) = delete;

    Size size() const;
    double scale() const;

    // Saves and restores the transform, clip and alpha.
    void save();
    void restore();

    void concat(const AffineTransform& t);
    void translate(double dx, double dy);
    void scaleBy(double sx, double sy);
    void rotate(double radians);
    // User space to points (the pixel scale not included).
    AffineTransform currentTransform() const;

    // Multiplies everything drawn after it (fills, strokes, images, text); kept by save/restore.
    void setAlpha(double alpha);
    double alpha() const;
    // Draws into an offscreen group until the matching end, which composites it at the alpha current then.
    void beginTransparencyLayer();
    void endTransparencyLayer();

    void fill(const Path& path, const Color& color);
    void fillRect(const Rect& rect, const Color& color);
    // Fills the path with colours blended along the line from `start` to `end` (user space); `locations`
    // gives each colour's place on that line in 0...1, evenly spread when empty or of another count.
    void fillLinearGradient(const Path& path, const std::vector<Color>& colors, const std::vector<double>& locations,
                            Point start, Point end);
    // dashes: on/off lengths in points; empty for a solid line.
    void stroke(const Path& path, const Color& color, double width, const std::vector<double>& dashes = {});
    // Intersects the clip with the path (non-zero winding); anti-aliased.
    void clip(const Path& path);
    void clipToRect(const Rect& rect);
    // As clip() with Path::roundedRect(rect, radii), for less: only drawings that reach a corner are clipped to
    // its curve, the others to the rectangle (a curved clip costs a line of text several times its drawing).
    void clipToRoundedRect(const Rect& rect, const CornerRadii& radii);
    // The clip's bounding box in user space (the whole canvas where nothing clips).
    Rect clipBounds() const;

    // The image placed in `rect` per the mode and clipped to `rect`.
    void drawImage(const Image& image, const Rect& rect, ContentMode mode = ContentMode::scaleToFill);
    // Text laid out from the top-left of `rect`, wrapped to its width; truncating modes also stop at its height.
    void drawText(const AttributedString& text, const Rect& rect, const TextOptions& options = {});
    // The lines of `text` that reach the clip, its top-left at `origin` (laying out again those it joined on there).
    void drawText(WrappedText& text, Point origin);
    // The pieces of a line that reach the clip, its top-left at `origin`.
    void drawText(const UnwrappedText& text, Point origin);

    // Fills, strokes, images and lines of text drawn so far: what the canvas was asked to put on its pixels.
    std::size_t operationCount() const;

    // A copy of the pixels drawn so far.
    Image image() const;
    // Hands over the pixels without copying; the canvas draws nothing after it.
    Image finish();

private:
    struct State;
    std::unique_ptr<State> state_;
};

}  // namespace velk::gfx
