#include <velk/ui/Renderer.hpp>

#include <algorithm>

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

bool offCanvas(const gfx::Canvas& canvas, const gfx::Rect& bounds) {
    gfx::Rect onCanvas = canvas.currentTransform().apply(bounds);
    gfx::Size size = canvas.size();
    return onCanvas.maxX() <= 0 || onCanvas.maxY() <= 0 || onCanvas.minX() >= size.width || onCanvas.minY() >= size.height;
}
}  // namespace

gfx::Image Renderer::render(const View& root, double scale) {
    const gfx::Rect& bounds = root.bounds();
    gfx::Canvas canvas(bounds.size, scale);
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
    canvas.save();
    canvas.translate(state.center.x, state.center.y);
    canvas.concat(state.transform);
    canvas.translate(-state.bounds.width() / 2 - state.bounds.x(), -state.bounds.height() / 2 - state.bounds.y());
    bool visible = !(offCanvas(canvas, state.bounds) && (view.clipsToBounds() || view.subviews().empty()));
    if (visible) drawContents(canvas, view);
    canvas.restore();
}

void Renderer::drawContents(gfx::Canvas& canvas, const View& view) {
    AnimatableState state = view.presentationState();
    const Layer& layer = view.layer();
    const gfx::Rect& bounds = state.bounds;
    double alpha = state.alpha * layer.opacity;
    if (alpha < kInvisibleAlpha) return;

    canvas.save();
    bool group = alpha < 1;
    if (group) {
        canvas.setAlpha(alpha);
        canvas.beginTransparencyLayer();
    }
    if (auto mask = maskPath(layer)) canvas.clip(*mask);
    gfx::Path shape = outline(bounds, layer);

    if (layer.shadowOpacity > 0) {
        gfx::Path shadow = shape;
        shadow.apply(gfx::AffineTransform::translation(layer.shadowOffset.width, layer.shadowOffset.height));
        canvas.fill(shadow, layer.shadowColor.withAlpha(layer.shadowColor.alpha * layer.shadowOpacity));
    }
    gfx::Color background = state.backgroundColor;
    if (background.alpha > 0) canvas.fill(shape, background);

    canvas.save();
    if (view.clipsToBounds()) canvas.clip(shape);
    view.draw(canvas, bounds);
    for (const auto& sublayer : layer.sublayers()) drawSublayer(canvas, *sublayer);
    for (const auto& sub : view.subviews()) drawSubview(canvas, *sub);
    canvas.restore();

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
    canvas.restore();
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
