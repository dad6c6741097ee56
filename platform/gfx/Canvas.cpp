#include <velk/gfx/Canvas.hpp>

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <optional>

#include <velk/gfx/detail/ScaledImageCache.hpp>
#include <velk/gfx/detail/TextLayoutCache.hpp>

namespace velk::gfx {

struct Canvas::State {
    // What save/restore keeps besides cairo's own state.
    struct Graphics {
        double alpha = 1;
        bool collapsed = false;  // a singular transform: nothing can show until restore
        bool clipped = false;
    };

    Image image;
    Size size;  // as asked; the bitmap may be a fraction of a pixel larger
    double scale = 1;
    cairo_surface_t* surface = nullptr;
    cairo_t* cr = nullptr;
    std::vector<Graphics> stack{Graphics{}};
    std::vector<double> layerAlphas;
    // The bitmap's pixels are not cleared yet: the first fill may cover them all, making the clearing wasted.
    bool uncleared = false;

    State(Image target, Size asked) : image(std::move(target)), size(asked), scale(image.scale()) {
        if (image.isEmpty()) return;
        attach(image.mutableBytes(), image.pixelWidth(), image.pixelHeight(), image.stride());
    }
    State(std::uint8_t* pixels, int width, int height, int stride, double pixelScale)
        : size{width / pixelScale, height / pixelScale}, scale(pixelScale) {
        attach(pixels, width, height, stride);
    }
    explicit State(Size recorded, double recordScale) : size(recorded), scale(recordScale) {
        cairo_rectangle_t extents{0, 0, std::ceil(recorded.width * recordScale), std::ceil(recorded.height * recordScale)};
        surface = cairo_recording_surface_create(CAIRO_CONTENT_COLOR_ALPHA, &extents);
        cairo_surface_set_device_scale(surface, scale, scale);
        cr = cairo_create(surface);
    }
    ~State() { release(); }

    void attach(std::uint8_t* pixels, int width, int height, int stride) {
        surface = cairo_image_surface_create_for_data(pixels, CAIRO_FORMAT_ARGB32, width, height, stride);
        cairo_surface_set_device_scale(surface, scale, scale);
        cr = cairo_create(surface);
    }

    void release() {
        if (cr) cairo_destroy(cr);
        if (surface) {
            cairo_surface_flush(surface);
            cairo_surface_destroy(surface);
        }
        cr = nullptr;
        surface = nullptr;
    }

    // Clears the pixels if they still wait for it; before anything but a covering fill touches them.
    void settle() {
        if (!uncleared) return;
        uncleared = false;
        cairo_surface_flush(surface);
        std::memset(cairo_image_surface_get_data(surface), 0,
                    static_cast<std::size_t>(cairo_image_surface_get_stride(surface)) * cairo_image_surface_get_height(surface));
        cairo_surface_mark_dirty(surface);
    }

    // Whether filling the path with the colour paints every pixel of the bitmap opaque.
    bool covers(const Path& path, const Color& color) {
        if (color.alpha * top().alpha < 1 || top().clipped || !layerAlphas.empty()) return false;
        const Rect r = path.bounds();
        if (!(path == Path::rect(r))) return false;
        cairo_matrix_t m;
        cairo_get_matrix(cr, &m);
        if (m.xy != 0 || m.yx != 0 || m.xx <= 0 || m.yy <= 0) return false;
        return scale * (m.xx * r.x() + m.x0) <= 0 && scale * (m.yy * r.y() + m.y0) <= 0 &&
               scale * (m.xx * r.maxX() + m.x0) >= cairo_image_surface_get_width(surface) &&
               scale * (m.yy * r.maxY() + m.y0) >= cairo_image_surface_get_height(surface);
    }

    Graphics& top() { return stack.back(); }
    bool drawable() const { return cr && !stack.back().collapsed; }

    void setPath(const Path& path) {
        cairo_new_path(cr);
        for (const auto& e : path.elements()) {
            switch (e.kind) {
                case Path::Kind::move: cairo_move_to(cr, e.points[0].x, e.points[0].y); break;
                case Path::Kind::line: cairo_line_to(cr, e.points[0].x, e.points[0].y); break;
                case Path::Kind::curve:
                    cairo_curve_to(cr, e.points[0].x, e.points[0].y, e.points[1].x, e.points[1].y, e.points[2].x,
                                   e.points[2].y);
                    break;
                case Path::Kind::close: cairo_close_path(cr); break;
            }
        }
    }

    // Draws an image whose pixels, or a kept scaled copy of them, fall on whole device pixels one to one: a copy
    // of pixels instead of a resampling on every frame. False (nothing drawn) under a rotation or a mirroring,
    // or when the copy would be too large to keep. The image moves by under half a pixel to land on the grid.
    bool copyPixels(const Image& image, const Rect& placed, const Rect& visible) {
        cairo_matrix_t m;
        cairo_get_matrix(cr, &m);
        if (m.xy != 0 || m.yx != 0 || m.xx <= 0 || m.yy <= 0) return false;
        const auto deviceX = [&](double x) { return std::round(scale * (m.xx * x + m.x0)); };
        const auto deviceY = [&](double y) { return std::round(scale * (m.yy * y + m.y0)); };
        const double originX = deviceX(placed.x()), originY = deviceY(placed.y());
        const long width = std::lround(scale * m.xx * placed.width()), height = std::lround(scale * m.yy * placed.height());
        if (width < 1 || height < 1) return false;
        std::optional<Image> copy;
        if (width != image.pixelWidth() || height != image.pixelHeight()) {
            copy = detail::ScaledImageCache::scaled(image, static_cast<int>(width), static_cast<int>(height));
            if (!copy) return false;
        }
        const Image& pixels = copy ? *copy : image;
        // Cairo only reads a source surface; the image stays untouched.
        cairo_surface_t* source = cairo_image_surface_create_for_data(const_cast<std::uint8_t*>(pixels.bytes()),
                                                                      CAIRO_FORMAT_ARGB32, pixels.pixelWidth(),
                                                                      pixels.pixelHeight(), pixels.stride());
        cairo_save(cr);
        cairo_identity_matrix(cr);
        cairo_scale(cr, 1 / scale, 1 / scale);  // user space in device pixels
        if (!(visible == placed)) {
            const double x = deviceX(visible.x()), y = deviceY(visible.y());
            cairo_rectangle(cr, x, y, deviceX(visible.maxX()) - x, deviceY(visible.maxY()) - y);
            cairo_clip(cr);
        }
        cairo_set_source_surface(cr, source, originX, originY);
        cairo_paint_with_alpha(cr, top().alpha);
        cairo_restore(cr);
        cairo_surface_destroy(source);
        return true;
    }

    void setColor(const Color& c) { cairo_set_source_rgba(cr, c.red, c.green, c.blue, c.alpha * top().alpha); }

    void transform(const AffineTransform& t) {
        if (!cr || top().collapsed) return;
        double det = t.a * t.d - t.b * t.c;
        // Cairo would stop drawing for good on a singular matrix; the phone just shows nothing.
        if (!std::isfinite(det) || det == 0 || !std::isfinite(t.tx) || !std::isfinite(t.ty)) {
            top().collapsed = true;
            return;
        }
        cairo_matrix_t m{t.a, t.b, t.c, t.d, t.tx, t.ty};
        cairo_transform(cr, &m);
    }
};

namespace {

// Past the largest bitmap (or not a number) there is no bitmap: the canvas draws nothing.
int pixelsFor(double points, double scale) {
    const double pixels = std::ceil(points * scale - 1e-6);
    return pixels >= 0 && pixels <= Image::kMaxPixelDimension ? static_cast<int>(pixels) : 0;
}

}  // namespace

Canvas::Canvas(Size size, double scale)
    : state_(std::make_unique<State>(Image(pixelsFor(size.width, scale), pixelsFor(size.height, scale), scale, false),
                                     size)) {
    state_->uncleared = state_->surface != nullptr;
}
Canvas::Canvas(const Image& image) : state_(std::make_unique<State>(image, image.size())) {}
Canvas::Canvas(std::uint8_t* pixels, int pixelWidth, int pixelHeight, int stride, double scale)
    : state_(std::make_unique<State>(pixels, pixelWidth, pixelHeight, stride, scale)) {}
Canvas::Canvas(std::unique_ptr<State> state) : state_(std::move(state)) {}
Canvas Canvas::recording(Size size, double scale) { return Canvas(std::make_unique<State>(size, scale)); }
Canvas::~Canvas() = default;
Canvas::Canvas(Canvas&&) noexcept = default;
Canvas& Canvas::operator=(Canvas&&) noexcept = default;

Size Canvas::size() const { return state_->size; }
double Canvas::scale() const { return state_->scale; }

void Canvas::save() {
    if (!state_->cr) return;
    cairo_save(state_->cr);
    state_->stack.push_back(state_->top());
}

void Canvas::restore() {
    if (!state_->cr || state_->stack.size() <= 1) return;
    cairo_restore(state_->cr);
    state_->stack.pop_back();
}

void Canvas::concat(const AffineTransform& t) { state_->transform(t); }
void Canvas::translate(double dx, double dy) { state_->transform(AffineTransform::translation(dx, dy)); }
void Canvas::scaleBy(double sx, double sy) { state_->transform(AffineTransform::scale(sx, sy)); }
void Canvas::rotate(double radians) { state_->transform(AffineTransform::rotation(radians)); }

AffineTransform Canvas::currentTransform() const {
    if (!state_->cr) return {};
    cairo_matrix_t m;
    cairo_get_matrix(state_->cr, &m);
    return {m.xx, m.yx, m.xy, m.yy, m.x0, m.y0};
}

void Canvas::setAlpha(double alpha) { state_->top().alpha = std::clamp(alpha, 0.0, 1.0); }
double Canvas::alpha() const { return state_->top().alpha; }

void Canvas::beginTransparencyLayer() {
    if (!state_->cr) return;
    state_->settle();
    state_->layerAlphas.push_back(alpha());
    cairo_push_group(state_->cr);
    state_->stack.push_back(state_->top());
    state_->top().alpha = 1;
}

void Canvas::endTransparencyLayer() {
    if (!state_->cr || state_->layerAlphas.empty()) return;
    double layerAlpha = state_->layerAlphas.back();
    state_->layerAlphas.pop_back();
    state_->stack.pop_back();
    cairo_pop_group_to_source(state_->cr);
    if (!state_->top().collapsed) cairo_paint_with_alpha(state_->cr, layerAlpha);
}

void Canvas::fill(const Path& path, const Color& color) {
    if (!state_->drawable()) return;
    if (state_->uncleared) {
        if (state_->covers(path, color)) {
            state_->uncleared = false;
        } else {
            state_->settle();
        }
    }
    state_->setPath(path);
    state_->setColor(color);
    cairo_fill(state_->cr);
}

void Canvas::fillRect(const Rect& rect, const Color& color) { fill(Path::rect(rect), color); }

void Canvas::fillLinearGradient(const Path& path, const std::vector<Color>& colors,
                                const std::vector<double>& locations, Point start, Point end) {
    if (!state_->drawable() || colors.empty()) return;
    state_->settle();
    if (colors.size() == 1) {
        fill(path, colors.front());
        return;
    }
    const bool placed = locations.size() == colors.size();
    cairo_pattern_t* pattern = cairo_pattern_create_linear(start.x, start.y, end.x, end.y);
    for (std::size_t i = 0; i < colors.size(); ++i) {
        const double offset = placed ? locations[i] : static_cast<double>(i) / static_cast<double>(colors.size() - 1);
        const Color& c = colors[i];
        cairo_pattern_add_color_stop_rgba(pattern, offset, c.red, c.green, c.blue, c.alpha * state_->top().alpha);
    }
    state_->setPath(path);
    cairo_set_source(state_->cr, pattern);
    cairo_fill(state_->cr);
    cairo_pattern_destroy(pattern);
}

void Canvas::stroke(const Path& path, const Color& color, double width, const std::vector<double>& dashes) {
    if (!state_->drawable() || width <= 0) return;
    state_->settle();
    cairo_t* cr = state_->cr;
    state_->setPath(path);
    state_->setColor(color);
    cairo_set_line_width(cr, width);
    bool dashed = !dashes.empty() && std::any_of(dashes.begin(), dashes.end(), [](double d) { return d > 0; }) &&
                  std::none_of(dashes.begin(), dashes.end(), [](double d) { return d < 0; });
    cairo_set_dash(cr, dashed ? dashes.data() : nullptr, dashed ? static_cast<int>(dashes.size()) : 0, 0);
    cairo_stroke(cr);
}

void Canvas::clip(const Path& path) {
    if (!state_->drawable()) return;
    state_->top().clipped = true;
    state_->setPath(path);
    cairo_clip(state_->cr);
}

void Canvas::clipToRect(const Rect& rect) { clip(Path::rect(rect)); }

void Canvas::drawImage(const Image& image, const Rect& rect, ContentMode mode) {
    if (!state_->drawable() || image.isEmpty() || rect.isEmpty()) return;
    Rect placed = placeContent(mode, image.size(), rect);
    Rect visible = placed.intersection(rect.standardized());
    if (visible.isEmpty()) return;
    state_->settle();
    if (state_->copyPixels(image, placed, visible)) return;
    cairo_t* cr = state_->cr;
    // Cairo only reads a source surface; the image stays untouched.
    cairo_surface_t* source = cairo_image_surface_create_for_data(const_cast<std::uint8_t*>(image.bytes()),
                                                                  CAIRO_FORMAT_ARGB32, image.pixelWidth(),
                                                                  image.pixelHeight(), image.stride());
    cairo_save(cr);
    state_->setPath(Path::rect(visible));
    cairo_clip(cr);
    cairo_translate(cr, placed.x(), placed.y());
    cairo_scale(cr, placed.width() / image.pixelWidth(), placed.height() / image.pixelHeight());
    cairo_set_source_surface(cr, source, 0, 0);
    cairo_pattern_set_extend(cairo_get_source(cr), CAIRO_EXTEND_PAD);
    cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_GOOD);
    cairo_paint_with_alpha(cr, state_->top().alpha);
    cairo_restore(cr);
    cairo_surface_destroy(source);
}

void Canvas::drawText(const AttributedString& text, const Rect& rect, const TextOptions& options) {
    if (!state_->drawable() || text.isEmpty()) return;
    state_->settle();
    Rect r = rect.standardized();
    detail::TextLayoutCache::layout(text, r.width(), r.height(), options, state_->top().alpha)->draw(state_->cr, r.origin);
}

void Canvas::drawRecording(const Canvas& recording) {
    if (!state_->drawable() || !recording.state_->surface) return;
    state_->settle();
    cairo_surface_flush(recording.state_->surface);
    cairo_save(state_->cr);
    // Replacing, cairo replays the operations straight onto the pixels instead of into an offscreen copy.
    cairo_set_operator(state_->cr, CAIRO_OPERATOR_SOURCE);
    cairo_set_source_surface(state_->cr, recording.state_->surface, 0, 0);
    cairo_paint(state_->cr);
    cairo_restore(state_->cr);
}

Image Canvas::image() const {
    state_->settle();
    if (state_->surface) cairo_surface_flush(state_->surface);
    Image copy = state_->image;
    copy.mutableBytes();  // its own pixels, untouched by later drawing
    return copy;
}

Image Canvas::finish() {
    state_->settle();
    state_->release();
    state_->stack.assign(1, State::Graphics{});
    return std::move(state_->image);
}

}  // namespace velk::gfx
