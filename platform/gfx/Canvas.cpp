#include <velk/gfx/Canvas.hpp>

#include <cairo.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <optional>

#include <velk/gfx/UnwrappedText.hpp>
#include <velk/gfx/WrappedText.hpp>
#include <velk/gfx/detail/ScaledImageCache.hpp>
#include <velk/gfx/detail/TextLayoutCache.hpp>

namespace velk::gfx {

struct Canvas::State {
    // What save/restore keeps besides cairo's own state.
    struct Graphics {
        double alpha = 1;
        bool collapsed = false;  // a singular transform: nothing can show until restore
        bool clipped = false;
        // While every clip is a rectangle on whole device pixels: their intersection, in device pixels.
        bool clipIsBox = true;
        double clipX0 = 0, clipY0 = 0, clipX1 = 1e12, clipY1 = 1e12;
        // How many of roundedClips are in force.
        std::size_t roundedClips = 0;
    };

    Image image;
    Size size;  // as asked; the bitmap may be a fraction of a pixel larger
    double scale = 1;
    cairo_surface_t* surface = nullptr;
    cairo_t* cr = nullptr;
    std::vector<Graphics> stack{Graphics{}};
    std::vector<double> layerAlphas;
    // Whole device pixels, right and bottom edges excluded.
    struct Box {
        int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
        bool isEmpty() const { return x1 <= x0 || y1 <= y0; }
        Box meet(const Box& o) const { return {std::max(x0, o.x0), std::max(y0, o.y0), std::min(x1, o.x1), std::min(y1, o.y1)}; }
        bool contains(const Box& o) const { return x0 <= o.x0 && y0 <= o.y0 && x1 >= o.x1 && y1 >= o.y1; }
        bool operator==(const Box&) const = default;
    };
    // A rounded rectangle clipped to: cairo clips to the rectangle, and a drawing that reaches a corner is clipped
    // to the whole shape as well, for itself.
    struct RoundedClip {
        cairo_matrix_t matrix;  // user space when it was set
        Path shape;             // the rounded rectangle, in that space
        Box corners[4];         // where the curve leaves the rectangle, with a pixel of slack
    };
    // Those in force come first; a restore leaves the rest to be written over.
    std::vector<RoundedClip> roundedClips;
    // Pixels of the bitmap not cleared yet: it comes uncleared, and an opaque fill over a part of it makes clearing
    // that part wasted. Cleared when a drawing may touch them.
    std::vector<Box> pending;
    // Beyond this many boxes waiting, the next drawing clears what it touches: each drawing goes through them all.
    static constexpr std::size_t kMaxPending = 16;
    // Rows from the top that the bitmap came with already zeroed: clearing them writes nothing.
    int zeroRows = 0;
    // Pixels left clear of opaque paint, and so cleared (or found zeroed already).
    std::size_t clearedPixels = 0;
    std::size_t operations = 0;

    State(Image target, Size asked) : image(std::move(target)), size(asked), scale(image.scale()) {
        if (image.isEmpty()) return;
        attach(image.mutableBytes(), image.pixelWidth(), image.pixelHeight(), image.stride());
    }
    State(std::uint8_t* pixels, int width, int height, int stride, double pixelScale)
        : size{width / pixelScale, height / pixelScale}, scale(pixelScale) {
        attach(pixels, width, height, stride);
    }
    ~State() {
        // The caller's pixels are all it keeps: those still waiting are cleared now.
        if (image.isEmpty()) settle();
        release();
    }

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

    Box bitmapBox() const { return {0, 0, cairo_image_surface_get_width(surface), cairo_image_surface_get_height(surface)}; }

    void clear(const Box& b) {
        clearedPixels += static_cast<std::size_t>(b.x1 - b.x0) * static_cast<std::size_t>(b.y1 - b.y0);
        std::uint8_t* data = cairo_image_surface_get_data(surface);
        const std::size_t stride = static_cast<std::size_t>(cairo_image_surface_get_stride(surface));
        for (int y = std::max(b.y0, zeroRows); y < b.y1; ++y)
            std::memset(data + stride * y + static_cast<std::size_t>(b.x0) * 4, 0, static_cast<std::size_t>(b.x1 - b.x0) * 4);
    }

    // Clears every pixel still waiting for it.
    void settle() {
        if (pending.empty()) return;
        cairo_surface_flush(surface);
        for (const Box& b : pending) clear(b);
        pending.clear();
        cairo_surface_mark_dirty(surface);
    }

    // The current matrix when it neither turns nor mirrors: x and y then reach device pixels apart.
    struct Upright {
        cairo_matrix_t m;
        double scale;
        double x(double v) const { return scale * (m.xx * v + m.x0); }
        double y(double v) const { return scale * (m.yy * v + m.y0); }
        // A rectangle's left, top, right and bottom edges in device pixels, when each falls on a whole pixel.
        std::optional<std::array<double, 4>> wholePixels(const Rect& rect) const {
            const Rect r = rect.standardized();
            const std::array<double, 4> edges{x(r.minX()), y(r.minY()), x(r.maxX()), y(r.maxY())};
            for (double v : edges) {
                if (std::abs(v - std::round(v)) >= 1e-6) return std::nullopt;
            }
            return edges;
        }
    };
    std::optional<Upright> upright() const {
        cairo_matrix_t m;
        cairo_get_matrix(cr, &m);
        if (m.xy != 0 || m.yx != 0 || m.xx <= 0 || m.yy <= 0) return std::nullopt;
        return Upright{m, scale};
    }

    // The whole pixels an opaque rectangle fill paints, none for another fill or where the clip is not such a box.
    std::optional<Box> paintsOpaque(const Path& path, const Color& color) {
        if (pending.empty() || color.alpha * top().alpha < 1 || !top().clipIsBox || !layerAlphas.empty()) return std::nullopt;
        const Rect r = path.bounds();
        if (!path.isRect()) return std::nullopt;
        const auto u = upright();
        if (!u) return std::nullopt;
        constexpr double kSlack = 1e-6;  // below cairo's precision
        const auto inward = [](double low, double high, double clipLow, double clipHigh) {
            return std::make_pair(static_cast<int>(std::max(std::ceil(low - kSlack), std::max(clipLow, -1.0))),
                                  static_cast<int>(std::min(std::floor(high + kSlack), std::min(clipHigh, 1e9))));
        };
        const auto [x0, x1] = inward(u->x(r.x()), u->x(r.maxX()), top().clipX0, top().clipX1);
        const auto [y0, y1] = inward(u->y(r.y()), u->y(r.maxY()), top().clipY0, top().clipY1);
        return Box{x0, y0, x1, y1}.meet(bitmapBox());
    }

    // The whole pixels a user-space rectangle reaches on the bitmap.
    Box reach(double ux0, double uy0, double ux1, double uy1) const {
        cairo_matrix_t m;
        cairo_get_matrix(cr, &m);
        double xs[4], ys[4];
        const double corners[4][2] = {{ux0, uy0}, {ux1, uy0}, {ux0, uy1}, {ux1, uy1}};
        for (int i = 0; i < 4; ++i) {
            xs[i] = scale * (m.xx * corners[i][0] + m.xy * corners[i][1] + m.x0);
            ys[i] = scale * (m.yx * corners[i][0] + m.yy * corners[i][1] + m.y0);
        }
        const Box bitmap = bitmapBox();
        const auto at = [](double v, int most) { return static_cast<int>(std::clamp(v, 0.0, static_cast<double>(most))); };
        return {at(std::floor(std::min({xs[0], xs[1], xs[2], xs[3]})), bitmap.x1),
                at(std::floor(std::min({ys[0], ys[1], ys[2], ys[3]})), bitmap.y1),
                at(std::ceil(std::max({xs[0], xs[1], xs[2], xs[3]})), bitmap.x1),
                at(std::ceil(std::max({ys[0], ys[1], ys[2], ys[3]})), bitmap.y1)};
    }

    // Before a drawing onto the bitmap: clears the waiting pixels it may touch (what the clip lets through, within
    // `bounds` in user space where given), but those that `opaque` paints whole. Drawings into a transparency layer
    // touch the bitmap only at its end.
    void prepare(const std::optional<Box>& opaque = std::nullopt, const std::optional<Rect>& bounds = std::nullopt) {
        if (pending.empty() || !layerAlphas.empty()) return;
        double ux0 = 0, uy0 = 0, ux1 = 0, uy1 = 0;
        cairo_clip_extents(cr, &ux0, &uy0, &ux1, &uy1);
        Box touched = reach(ux0, uy0, ux1, uy1);
        if (bounds) touched = touched.meet(reach(bounds->minX(), bounds->minY(), bounds->maxX(), bounds->maxY()));
        std::vector<Box> kept;
        bool cleared = false;
        for (const Box& p : pending) {
            const Box hit = p.meet(touched);
            if (hit.isEmpty()) {
                kept.push_back(p);
                continue;
            }
            // What is left of it, in the strips above, below and beside the painted part, while they are few.
            if (opaque && opaque->contains(hit) && pending.size() + kept.size() + 3 <= kMaxPending) {
                if (hit.y0 > p.y0) kept.push_back({p.x0, p.y0, p.x1, hit.y0});
                if (hit.y1 < p.y1) kept.push_back({p.x0, hit.y1, p.x1, p.y1});
                if (hit.x0 > p.x0) kept.push_back({p.x0, hit.y0, hit.x0, hit.y1});
                if (hit.x1 < p.x1) kept.push_back({hit.x1, hit.y0, p.x1, hit.y1});
                continue;
            }
            if (!cleared) cairo_surface_flush(surface);
            cleared = true;
            clear(p);
        }
        if (cleared) cairo_surface_mark_dirty(surface);
        pending = std::move(kept);
    }

    // Before a drawing that reaches `bounds` (user space): clips it to the curves of the rounded clips whose corners
    // it reaches. True when cairo's state was saved for that, to be restored once it is drawn.
    bool clipCorners(const Rect& bounds) {
        if (top().roundedClips == 0) return false;
        const Box touched = reach(bounds.minX(), bounds.minY(), bounds.maxX(), bounds.maxY());
        bool saved = false;
        cairo_matrix_t drawing;
        for (std::size_t i = 0; i < top().roundedClips; ++i) {
            const RoundedClip& c = roundedClips[i];
            if (std::all_of(std::begin(c.corners), std::end(c.corners), [&](const Box& b) { return b.meet(touched).isEmpty(); }))
                continue;
            if (!saved) {
                cairo_save(cr);
                cairo_get_matrix(cr, &drawing);
                saved = true;
            }
            cairo_set_matrix(cr, &c.matrix);
            setPath(c.shape);
            cairo_clip(cr);
        }
        if (saved) cairo_set_matrix(cr, &drawing);
        return saved;
    }

    // A drawing clipped to the curves of the rounded clips whose corners it reaches, while it lives.
    class CornerClip {
    public:
        CornerClip(State& state, const Rect& bounds) : cr_(state.clipCorners(bounds) ? state.cr : nullptr) {}
        ~CornerClip() {
            if (cr_) cairo_restore(cr_);
        }
        CornerClip(const CornerClip&) = delete;
        CornerClip& operator=(const CornerClip&) = delete;

    private:
        cairo_t* cr_;
    };

    // Narrows the clip's rectangle by a clip path; a path that is no rectangle on whole pixels ends it.
    void narrowClip(const Path& path) {
        Graphics& g = top();
        const auto u = path.isRect() ? upright() : std::nullopt;
        const auto edges = u ? u->wholePixels(path.bounds()) : std::nullopt;
        if (!edges) {
            g.clipIsBox = false;
            return;
        }
        g.clipX0 = std::max(g.clipX0, (*edges)[0]);
        g.clipY0 = std::max(g.clipY0, (*edges)[1]);
        g.clipX1 = std::min(g.clipX1, (*edges)[2]);
        g.clipY1 = std::min(g.clipY1, (*edges)[3]);
    }

    Graphics& top() { return stack.back(); }
    bool drawable() const { return cr && !stack.back().collapsed; }

    // Before drawing text kept laid out (WrappedText, UnwrappedText): where it may reach, the clip with room for ink
    // past the lines' boxes (accents, tall fallback glyphs). Its colours are at full strength, so a fainter canvas
    // takes it through a group.
    Rect beginKeptText() {
        prepare();
        double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
        cairo_clip_extents(cr, &x0, &y0, &x1, &y1);
        if (top().alpha < 1) cairo_push_group(cr);
        constexpr double kInk = 8;
        return {x0 - kInk, y0 - kInk, x1 - x0 + 2 * kInk, y1 - y0 + 2 * kInk};
    }
    void endKeptText() {
        if (top().alpha >= 1) return;
        cairo_pop_group_to_source(cr);
        cairo_paint_with_alpha(cr, top().alpha);
    }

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
        const auto u = upright();
        if (!u) return false;
        const auto deviceX = [&](double x) { return std::round(u->x(x)); };
        const auto deviceY = [&](double y) { return std::round(u->y(y)); };
        const double originX = deviceX(placed.x()), originY = deviceY(placed.y());
        const long width = std::lround(scale * u->m.xx * placed.width()), height = std::lround(scale * u->m.yy * placed.height());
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
    if (!state_->surface) return;
    state_->pending.push_back(state_->bitmapBox());
    const Image::Bitmap& bitmap = *state_->image.bitmap_;
    state_->zeroRows = static_cast<int>(bitmap.zeroedBytes / static_cast<std::size_t>(bitmap.stride));
}
Canvas::Canvas(const Image& image) : state_(std::make_unique<State>(image, image.size())) {}
Canvas::Canvas(std::uint8_t* pixels, int pixelWidth, int pixelHeight, int stride, double scale)
    : state_(std::make_unique<State>(pixels, pixelWidth, pixelHeight, stride, scale)) {
    if (cairo_surface_status(state_->surface) == CAIRO_STATUS_SUCCESS) {
        state_->pending.push_back(state_->bitmapBox());
    }
}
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
    state_->prepare();
    if (!state_->top().collapsed) cairo_paint_with_alpha(state_->cr, layerAlpha);
}

void Canvas::fill(const Path& path, const Color& color) {
    if (!state_->drawable()) return;
    const Rect bounds = path.bounds();
    state_->prepare(state_->paintsOpaque(path, color), bounds);
    const State::CornerClip corners(*state_, bounds);
    state_->setPath(path);
    state_->setColor(color);
    cairo_fill(state_->cr);
    ++state_->operations;
}

void Canvas::fillRect(const Rect& rect, const Color& color) { fill(Path::rect(rect), color); }

void Canvas::fillLinearGradient(const Path& path, const std::vector<Color>& colors,
                                const std::vector<double>& locations, Point start, Point end) {
    if (!state_->drawable() || colors.empty()) return;
    state_->prepare();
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
    const State::CornerClip corners(*state_, path.bounds());
    state_->setPath(path);
    cairo_set_source(state_->cr, pattern);
    cairo_fill(state_->cr);
    cairo_pattern_destroy(pattern);
    ++state_->operations;
}

void Canvas::stroke(const Path& path, const Color& color, double width, const std::vector<double>& dashes) {
    if (!state_->drawable() || width <= 0) return;
    state_->prepare();
    cairo_t* cr = state_->cr;
    // As far as a mitred join may reach at cairo's default limit of 10.
    const double reach = 5 * width + 1;
    const State::CornerClip corners(*state_, path.bounds().insetBy(-reach, -reach));
    state_->setPath(path);
    state_->setColor(color);
    cairo_set_line_width(cr, width);
    bool dashed = !dashes.empty() && std::any_of(dashes.begin(), dashes.end(), [](double d) { return d > 0; }) &&
                  std::none_of(dashes.begin(), dashes.end(), [](double d) { return d < 0; });
    cairo_set_dash(cr, dashed ? dashes.data() : nullptr, dashed ? static_cast<int>(dashes.size()) : 0, 0);
    cairo_stroke(cr);
    ++state_->operations;
}

void Canvas::clip(const Path& path) {
    if (!state_->drawable()) return;
    state_->top().clipped = true;
    state_->narrowClip(path);
    state_->setPath(path);
    cairo_clip(state_->cr);
}

void Canvas::clipToRect(const Rect& rect) { clip(Path::rect(rect)); }

void Canvas::clipToRoundedRect(const Rect& rect, const CornerRadii& radii) {
    if (!state_->drawable()) return;
    State& s = *state_;
    // Cairo cuts some drawings at a rectangle's edge to whole pixels: only one on them clips all alike.
    const auto u = s.upright();
    if (!u || !u->wholePixels(rect)) {
        clip(Path::roundedRect(rect, radii));
        return;
    }
    clipToRect(rect);
    if (radii.isZero()) return;
    const Rect r = rect.standardized();
    s.top().clipIsBox = false;  // whole pixels at the corners are left out
    const auto corner = [&](double x0, double y0, double x1, double y1, double radius) {
        if (radius <= 0) return State::Box{};
        return State::Box{static_cast<int>(std::floor(u->x(x0))) - 1, static_cast<int>(std::floor(u->y(y0))) - 1,
                          static_cast<int>(std::ceil(u->x(x1))) + 1, static_cast<int>(std::ceil(u->y(y1))) + 1};
    };
    State::RoundedClip c{u->m, Path::roundedRect(r, radii), {}};
    c.corners[0] = corner(r.minX(), r.minY(), r.minX() + radii.topLeft, r.minY() + radii.topLeft, radii.topLeft);
    c.corners[1] = corner(r.maxX() - radii.topRight, r.minY(), r.maxX(), r.minY() + radii.topRight, radii.topRight);
    c.corners[2] = corner(r.maxX() - radii.bottomRight, r.maxY() - radii.bottomRight, r.maxX(), r.maxY(), radii.bottomRight);
    c.corners[3] = corner(r.minX(), r.maxY() - radii.bottomLeft, r.minX() + radii.bottomLeft, r.maxY(), radii.bottomLeft);
    s.roundedClips.resize(s.top().roundedClips);
    s.roundedClips.push_back(c);
    ++s.top().roundedClips;
}

Rect Canvas::clipBounds() const {
    if (!state_->cr) return {};
    double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    cairo_clip_extents(state_->cr, &x1, &y1, &x2, &y2);
    return {x1, y1, x2 - x1, y2 - y1};
}

void Canvas::drawImage(const Image& image, const Rect& rect, ContentMode mode) {
    if (!state_->drawable() || image.isEmpty() || rect.isEmpty()) return;
    Rect placed = placeContent(mode, image.size(), rect);
    Rect visible = placed.intersection(rect.standardized());
    if (visible.isEmpty()) return;
    state_->prepare();
    ++state_->operations;
    const State::CornerClip corners(*state_, visible);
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
    state_->prepare();
    Rect r = rect.standardized();
    state_->operations +=
        detail::TextLayoutCache::layout(text, r.width(), r.height(), options, state_->top().alpha)->draw(
            state_->cr, r.origin, [state = state_.get()](const Rect& ink) { return state->clipCorners(ink); });
}

void Canvas::drawText(WrappedText& text, Point origin) {
    if (!state_->drawable()) return;
    const Rect clip = state_->beginKeptText();
    text.showLines(clip.minY() - origin.y, clip.maxY() - origin.y, [&](const detail::TextLayout& layout, int line, Point at) {
        layout.drawLine(state_->cr, line, {origin.x + at.x, origin.y + at.y},
                        [state = state_.get()](const Rect& ink) { return state->clipCorners(ink); });
        ++state_->operations;
    });
    state_->endKeptText();
}

void Canvas::drawText(const UnwrappedText& text, Point origin) {
    if (!state_->drawable()) return;
    const Rect clip = state_->beginKeptText();
    text.showPieces(clip.minX() - origin.x, clip.maxX() - origin.x, [&](const detail::TextLayout& layout, Point at) {
        state_->operations += layout.draw(state_->cr, {origin.x + at.x, origin.y + at.y},
                                          [state = state_.get()](const Rect& ink) { return state->clipCorners(ink); });
    });
    state_->endKeptText();
}

std::size_t Canvas::operationCount() const { return state_->operations; }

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
    Image image = std::move(state_->image);
    // A picture largely left clear has its buffer cleared meanwhile when freed: the next one likely leaves the
    // same pixels clear. Clearing a whole buffer for a few strips would cost more than it saves.
    if (image.bitmap_) {
        const auto pixels = static_cast<std::size_t>(image.bitmap_->width) * static_cast<std::size_t>(image.bitmap_->height);
        image.bitmap_->clearWhenFreed = state_->clearedPixels >= pixels / 4;
    }
    return image;
}

}  // namespace velk::gfx
