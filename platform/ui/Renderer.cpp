#include <velk/ui/Renderer.hpp>

#include <algorithm>
#include <cmath>
#include <optional>
#include <vector>

#include <velk/ui/ShapeLayer.hpp>
#include <velk/ui/View.hpp>

namespace velk::ui {

namespace {
// Alpha below this draws nothing.
constexpr double kInvisibleAlpha = 1e-3;

gfx::Path outline(const gfx::Rect& bounds, const Layer& layer) {
    if (layer.cornerRadius <= 0) return gfx::Path::rect(bounds);
    return gfx::Path::roundedRect(bounds, layer.cornerRadii());
}

// The mask's clip in the masked layer's coordinates; none when the mask clips nothing out.
std::optional<gfx::Path> maskPath(const Layer& layer) {
    auto shape = std::dynamic_pointer_cast<ShapeLayer>(layer.mask);
    if (!shape) return std::nullopt;
    gfx::Path path = shape->path;
    path.apply(gfx::AffineTransform::translation(shape->frame.x(), shape->frame.y()));
    return path;
}

// A subview's bounds to its superview's user space, as drawSubview places it.
gfx::AffineTransform placement(const AnimatableState& state) {
    return gfx::AffineTransform::translation(-state.bounds.width() / 2 - state.bounds.x(),
                                             -state.bounds.height() / 2 - state.bounds.y())
        .concatenating(state.transform)
        .concatenating(gfx::AffineTransform::translation(state.center.x, state.center.y));
}

// Device pixels, as whole-pixel edges.
struct PixelBox {
    double minX = 0, minY = 0, maxX = 0, maxY = 0;
    bool isEmpty() const { return maxX <= minX || maxY <= minY; }
    PixelBox meet(const PixelBox& o) const {
        return {std::max(minX, o.minX), std::max(minY, o.minY), std::min(maxX, o.maxX), std::min(maxY, o.maxY)};
    }
    bool contains(const PixelBox& o) const {
        return o.isEmpty() || (minX <= o.minX && minY <= o.minY && maxX >= o.maxX && maxY >= o.maxY);
    }
};

// The pixels a user-space rectangle covers in part or whole.
PixelBox pixelsReached(const gfx::Canvas& canvas, const gfx::Rect& rect) {
    const double scale = canvas.scale();
    const gfx::Rect r = canvas.currentTransform().apply(rect);
    return {std::floor(r.minX() * scale), std::floor(r.minY() * scale), std::ceil(r.maxX() * scale),
            std::ceil(r.maxY() * scale)};
}

// The pixels a drawing under the canvas's clip can touch.
PixelBox reachable(const gfx::Canvas& canvas) {
    const double scale = canvas.scale();
    const gfx::Rect r = canvas.currentTransform().apply(canvas.clipBounds());
    const gfx::Size size = canvas.size();
    return {std::max(0.0, std::floor(r.minX() * scale)), std::max(0.0, std::floor(r.minY() * scale)),
            std::min(std::ceil(size.width * scale), std::ceil(r.maxX() * scale)),
            std::min(std::ceil(size.height * scale), std::ceil(r.maxY() * scale))};
}

// The whole pixels a view paints opaque (placed by `toPoints`, its bounds to the canvas's points) when they hold
// `needed`: an opaque square background, or a subview's, with nothing translucent, masked, rounded or turned on
// the way. Partly covered edge pixels let what is below show, so only whole pixels count.
std::optional<PixelBox> opaqueBox(const View& view, const gfx::AffineTransform& toPoints, double scale,
                                  const PixelBox& needed, int depth) {
    if (view.isHidden()) return std::nullopt;
    const Layer& layer = view.layer();
    if (layer.mask || layer.cornerRadius > 0) return std::nullopt;
    const AnimatableState state = view.presentationState();
    if (state.alpha * layer.opacity < 1) return std::nullopt;
    const gfx::AffineTransform t = placement(state).concatenating(toPoints);
    if (t.b != 0 || t.c != 0) return std::nullopt;
    const gfx::Rect r = t.apply(state.bounds);
    constexpr double kSlack = 1e-6;  // below cairo's precision
    const PixelBox whole{std::ceil(r.minX() * scale - kSlack), std::ceil(r.minY() * scale - kSlack),
                         std::floor(r.maxX() * scale + kSlack), std::floor(r.maxY() * scale + kSlack)};
    if (!whole.contains(needed)) return std::nullopt;
    if (state.backgroundColor.alpha >= 1) return whole;
    if (depth == 0) return std::nullopt;
    const auto& subviews = view.subviews();
    for (auto sub = subviews.rbegin(); sub != subviews.rend(); ++sub) {
        if (auto box = opaqueBox(**sub, t, scale, needed, depth - 1)) return box;
    }
    return std::nullopt;
}

// How deep under a view a covering subview is looked for (a screen's root with a clear background over its
// opaque content).
constexpr int kCoverDepth = 3;

// The topmost subview that hides everything drawn before it (the view's own background, drawing and lower
// subviews), if one does.
std::optional<std::size_t> coveringSubview(const gfx::Canvas& canvas, const View& view, const PixelBox& needed) {
    const auto& subviews = view.subviews();
    const gfx::AffineTransform toPoints = canvas.currentTransform();
    for (std::size_t i = subviews.size(); i-- > 0;) {
        if (opaqueBox(*subviews[i], toPoints, canvas.scale(), needed, kCoverDepth)) return i;
    }
    return std::nullopt;
}

// Opaque subviews that hide a whole side of what the canvas shows (a keyboard, a bar), by index: what is drawn
// under them (the view's background, lower subviews and their lines of text above all) is clipped to what is left.
struct Band {
    std::size_t index;
    PixelBox box;
};

std::vector<Band> bands(const gfx::Canvas& canvas, const View& view, std::size_t from, const PixelBox& shown) {
    std::vector<Band> found;
    if (shown.isEmpty()) return found;
    const auto& subviews = view.subviews();
    for (std::size_t i = from; i < subviews.size(); ++i) {
        auto box = opaqueBox(*subviews[i], canvas.currentTransform(), canvas.scale(), PixelBox{}, 0);
        // Across the whole width or the whole height of what shows.
        if (box && ((box->minX <= shown.minX && box->maxX >= shown.maxX) || (box->minY <= shown.minY && box->maxY >= shown.maxY)))
            found.push_back({i, *box});
    }
    return found;
}

// What of the canvas the bands from index `from` on leave to what is drawn under them; none when they hide
// nothing of it.
std::optional<PixelBox> leftBy(const std::vector<Band>& bands, std::size_t from, PixelBox shown) {
    bool trimmed = false;
    for (bool again = true; again;) {
        again = false;
        for (const Band& band : bands) {
            if (band.index < from) continue;
            const PixelBox& b = band.box;
            const bool acrossX = b.minX <= shown.minX && b.maxX >= shown.maxX;
            const bool acrossY = b.minY <= shown.minY && b.maxY >= shown.maxY;
            PixelBox next = shown;
            if (acrossX && b.maxY >= shown.maxY && b.minY < shown.maxY) next.maxY = std::max(b.minY, shown.minY);
            if (acrossX && b.minY <= shown.minY && b.maxY > shown.minY) next.minY = std::min(b.maxY, shown.maxY);
            if (acrossY && b.maxX >= shown.maxX && b.minX < shown.maxX) next.maxX = std::max(b.minX, shown.minX);
            if (acrossY && b.minX <= shown.minX && b.maxX > shown.minX) next.minX = std::min(b.maxX, shown.maxX);
            if (next.minX != shown.minX || next.minY != shown.minY || next.maxX != shown.maxX || next.maxY != shown.maxY) {
                shown = next;
                trimmed = again = true;
            }
        }
    }
    if (!trimmed) return std::nullopt;
    return shown;
}

// Narrows the canvas's clip to `box`, in device pixels.
void clipToPixels(gfx::Canvas& canvas, const PixelBox& box) {
    const double scale = canvas.scale();
    canvas.clipToRect(canvas.currentTransform().inverted().apply(
        gfx::Rect{box.minX / scale, box.minY / scale, (box.maxX - box.minX) / scale, (box.maxY - box.minY) / scale}));
}

bool offCanvas(const gfx::Canvas& canvas, const gfx::Rect& bounds) {
    gfx::Rect onCanvas = canvas.currentTransform().apply(bounds);
    gfx::Size size = canvas.size();
    return onCanvas.maxX() <= 0 || onCanvas.maxY() <= 0 || onCanvas.minX() >= size.width || onCanvas.minY() >= size.height;
}
}  // namespace

gfx::Image Renderer::render(const View& root, double scale) {
    const gfx::Rect& bounds = root.bounds();
    gfx::Canvas canvas(bounds.size, gfx::Image::scaleWithin(bounds.size, scale));
    if (!root.isHidden()) {
        canvas.translate(-bounds.x(), -bounds.y());
        drawContents(canvas, root);
    }
    return canvas.finish();
}

void Renderer::drawSubview(gfx::Canvas& canvas, const View& view) {
    if (view.isHidden()) return;
    AnimatableState state = view.presentationState();
    if (state.alpha < kInvisibleAlpha) return;
    const double dx = -state.bounds.width() / 2 - state.bounds.x(), dy = -state.bounds.height() / 2 - state.bounds.y();
    // Most views only move: moving back costs far less than saving and restoring the canvas's whole state.
    const bool moves = state.transform.isIdentity();
    if (moves) {
        canvas.translate(state.center.x + dx, state.center.y + dy);
    } else {
        canvas.save();
        canvas.translate(state.center.x, state.center.y);
        canvas.concat(state.transform);
        canvas.translate(dx, dy);
    }
    bool visible = !(offCanvas(canvas, state.bounds) && (view.clipsToBounds() || view.subviews().empty()));
    if (visible) drawContents(canvas, view, state);
    if (moves) {
        canvas.translate(-(state.center.x + dx), -(state.center.y + dy));
    } else {
        canvas.restore();
    }
}

void Renderer::drawContents(gfx::Canvas& canvas, const View& view) { drawContents(canvas, view, view.presentationState()); }

void Renderer::drawContents(gfx::Canvas& canvas, const View& view, const AnimatableState& state) {
    const Layer& layer = view.layer();
    const gfx::Rect& bounds = state.bounds;
    double alpha = state.alpha * layer.opacity;
    if (alpha < kInvisibleAlpha) return;

    const bool group = alpha < 1;
    const std::optional<gfx::Path> mask = maskPath(layer);
    // Only a view that changes the canvas's state saves it: most draw without.
    const bool saves = group || mask;
    if (saves) canvas.save();
    if (group) {
        canvas.setAlpha(alpha);
        canvas.beginTransparencyLayer();
    }
    if (mask) canvas.clip(*mask);
    // Built only for what needs it: most views have no background, clip or shadow.
    std::optional<gfx::Path> outlined;
    const auto shape = [&]() -> const gfx::Path& {
        if (!outlined) outlined = outline(bounds, layer);
        return *outlined;
    };
    // What a subview covers whole is not drawn; what a bar or keyboard among them hides, drawn clipped.
    const bool clips = view.clipsToBounds();
    const auto& subviews = view.subviews();
    std::optional<std::size_t> cover;
    std::vector<Band> above;
    PixelBox shown;
    if (!subviews.empty()) {
        shown = reachable(canvas);
        cover = coveringSubview(canvas, view, shown);
        if (clips) shown = shown.meet(pixelsReached(canvas, bounds));
        above = bands(canvas, view, cover.value_or(0), shown);
    }

    if (!cover && layer.shadowOpacity > 0) {
        gfx::Path shadow = shape();
        shadow.apply(gfx::AffineTransform::translation(layer.shadowOffset.width, layer.shadowOffset.height));
        canvas.fill(shadow, layer.shadowColor.withAlpha(layer.shadowColor.alpha * layer.shadowOpacity));
    }
    // The view's own background and drawing, under every subview: a bar or keyboard among them hides part of them.
    const std::optional<PixelBox> ownLeft = cover || above.empty() ? std::nullopt : leftBy(above, 0, shown);
    if (ownLeft) {
        canvas.save();
        clipToPixels(canvas, *ownLeft);
    }
    const bool ownShown = !cover && (!ownLeft || !ownLeft->isEmpty());
    if (state.backgroundColor.alpha > 0 && ownShown) canvas.fill(shape(), state.backgroundColor);
    const auto clipToView = [&] {
        if (!clips) return;
        canvas.save();
        if (layer.cornerRadius > 0) {
            canvas.clipToRoundedRect(bounds, layer.cornerRadii());
        } else {
            canvas.clip(shape());
        }
    };
    const auto unclip = [&] {
        if (clips) canvas.restore();
    };
    clipToView();
    if (ownShown) {
        view.draw(canvas, bounds);
        for (const auto& sublayer : layer.sublayers()) drawSublayer(canvas, *sublayer);
    }
    if (ownLeft) {
        // The subviews are clipped to the view alone, and each by the bands above it.
        unclip();
        canvas.restore();
        clipToView();
    }
    for (std::size_t i = cover.value_or(0); i < subviews.size(); ++i) {
        const std::optional<PixelBox> left = above.empty() ? std::nullopt : leftBy(above, i + 1, shown);
        if (!left) {
            drawSubview(canvas, *subviews[i]);
        } else if (!left->isEmpty()) {
            canvas.save();
            clipToPixels(canvas, *left);
            drawSubview(canvas, *subviews[i]);
            canvas.restore();
        }
    }
    unclip();

    if (layer.borderWidth > 0 && layer.borderColor.alpha > 0) {
        double w = layer.borderWidth, half = w / 2;
        gfx::Rect inner = bounds.insetBy(half, half);
        gfx::CornerRadii r = layer.cornerRadii();
        auto shrink = [half](double radius) { return std::max(0.0, radius - half); };
        gfx::Path border = layer.cornerRadius > 0
                               ? gfx::Path::roundedRect(inner, {shrink(r.topLeft), shrink(r.topRight), shrink(r.bottomRight),
                                                                shrink(r.bottomLeft)})
                               : gfx::Path::rect(inner);
        canvas.stroke(border, layer.borderColor, w);
    }
    if (group) canvas.endTransparencyLayer();
    if (saves) canvas.restore();
}

void Renderer::drawSublayer(gfx::Canvas& canvas, const Layer& layer) {
    if (layer.isHidden || layer.opacity < kInvisibleAlpha) return;
    canvas.save();
    canvas.translate(layer.frame.x(), layer.frame.y());
    canvas.setAlpha(canvas.alpha() * layer.opacity);
    gfx::Rect bounds{0, 0, layer.frame.width(), layer.frame.height()};
    if (layer.backgroundColor.alpha > 0) canvas.fill(outline(bounds, layer), layer.backgroundColor);
    layer.draw(canvas, bounds);
    if (auto* shape = dynamic_cast<const ShapeLayer*>(&layer)) {
        if (shape->fillColor && shape->fillColor->alpha > 0) canvas.fill(shape->path, *shape->fillColor);
        if (shape->strokeColor && shape->lineWidth > 0) {
            gfx::Path part = ShapeLayer::trimmed(shape->path, shape->strokeStart, shape->presentationStrokeEnd());
            if (!part.isEmpty()) canvas.stroke(part, *shape->strokeColor, shape->lineWidth);
        }
    }
    for (const auto& sublayer : layer.sublayers()) drawSublayer(canvas, *sublayer);
    canvas.restore();
}

}  // namespace velk::ui
