#include "support/CairoLog.hpp"

#include <cairo.h>
#include <pango/pangocairo.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

// Every call below reaches cairo through the linker's --wrap: __wrap_f is what our libraries call, __real_f is cairo.

namespace velk::bench {

struct CairoLog::Call {
    std::function<void(cairo_t*)> make;
};

namespace {

// The log being filled, and the context of the canvas it follows (the first one made after recording starts).
std::vector<CairoLog::Call>* logging = nullptr;
cairo_t* followed = nullptr;
cairo_pattern_t* followedSource = nullptr;

bool follows(cairo_t* cr) { return logging && cr == followed; }
void note(std::function<void(cairo_t*)> make) { logging->push_back({std::move(make)}); }

// Makes the call, and logs it when it is made on the followed context: the values are kept as they were.
template <auto real, typename... Values>
void logged(cairo_t* cr, Values... values) {
    real(cr, values...);
    if (follows(cr)) note([values...](cairo_t* to) { real(to, values...); });
}

}  // namespace
}  // namespace velk::bench

using velk::bench::follows;
using velk::bench::logged;
using velk::bench::note;

// Seen by the loader too: ld reports the shared libraries' own calls to these functions as references to them.
#pragma GCC visibility push(default)
extern "C" {

cairo_t* __real_cairo_create(cairo_surface_t*);
cairo_t* __wrap_cairo_create(cairo_surface_t* surface) {
    cairo_t* cr = __real_cairo_create(surface);
    if (velk::bench::logging && !velk::bench::followed) velk::bench::followed = cr;
    return cr;
}

// Calls that take the context alone.
#define VELK_LOGGED(f)    \
    void __real_##f(cairo_t*); \
    void __wrap_##f(cairo_t* cr) { logged<__real_##f>(cr); }
VELK_LOGGED(cairo_save)
VELK_LOGGED(cairo_restore)
VELK_LOGGED(cairo_identity_matrix)
VELK_LOGGED(cairo_new_path)
VELK_LOGGED(cairo_close_path)
VELK_LOGGED(cairo_clip)
VELK_LOGGED(cairo_fill)
VELK_LOGGED(cairo_stroke)
VELK_LOGGED(cairo_paint)
VELK_LOGGED(cairo_push_group)
VELK_LOGGED(cairo_pop_group_to_source)
#undef VELK_LOGGED

// Calls that take plain values besides.
void __real_cairo_paint_with_alpha(cairo_t*, double);
void __wrap_cairo_paint_with_alpha(cairo_t* cr, double a) { logged<__real_cairo_paint_with_alpha>(cr, a); }
void __real_cairo_set_line_width(cairo_t*, double);
void __wrap_cairo_set_line_width(cairo_t* cr, double w) { logged<__real_cairo_set_line_width>(cr, w); }
void __real_cairo_set_operator(cairo_t*, cairo_operator_t);
void __wrap_cairo_set_operator(cairo_t* cr, cairo_operator_t op) { logged<__real_cairo_set_operator>(cr, op); }
void __real_cairo_translate(cairo_t*, double, double);
void __wrap_cairo_translate(cairo_t* cr, double x, double y) { logged<__real_cairo_translate>(cr, x, y); }
void __real_cairo_scale(cairo_t*, double, double);
void __wrap_cairo_scale(cairo_t* cr, double x, double y) { logged<__real_cairo_scale>(cr, x, y); }
void __real_cairo_move_to(cairo_t*, double, double);
void __wrap_cairo_move_to(cairo_t* cr, double x, double y) { logged<__real_cairo_move_to>(cr, x, y); }
void __real_cairo_line_to(cairo_t*, double, double);
void __wrap_cairo_line_to(cairo_t* cr, double x, double y) { logged<__real_cairo_line_to>(cr, x, y); }
void __real_cairo_curve_to(cairo_t*, double, double, double, double, double, double);
void __wrap_cairo_curve_to(cairo_t* cr, double x1, double y1, double x2, double y2, double x3, double y3) {
    logged<__real_cairo_curve_to>(cr, x1, y1, x2, y2, x3, y3);
}
void __real_cairo_rectangle(cairo_t*, double, double, double, double);
void __wrap_cairo_rectangle(cairo_t* cr, double x, double y, double w, double h) {
    logged<__real_cairo_rectangle>(cr, x, y, w, h);
}
void __real_cairo_set_source_rgba(cairo_t*, double, double, double, double);
void __wrap_cairo_set_source_rgba(cairo_t* cr, double r, double g, double b, double a) {
    logged<__real_cairo_set_source_rgba>(cr, r, g, b, a);
}
// Calls that take a matrix, kept by value.
#define VELK_LOGGED_MATRIX(f)                                                 \
    void __real_##f(cairo_t*, const cairo_matrix_t*);                         \
    void __wrap_##f(cairo_t* cr, const cairo_matrix_t* m) {                   \
        __real_##f(cr, m);                                                    \
        if (follows(cr)) note([m = *m](cairo_t* to) { __real_##f(to, &m); }); \
    }
VELK_LOGGED_MATRIX(cairo_transform)
VELK_LOGGED_MATRIX(cairo_set_matrix)
#undef VELK_LOGGED_MATRIX
void __real_cairo_set_dash(cairo_t*, const double*, int, double);
void __wrap_cairo_set_dash(cairo_t* cr, const double* dashes, int count, double offset) {
    __real_cairo_set_dash(cr, dashes, count, offset);
    if (!follows(cr)) return;
    std::vector<double> kept(dashes, dashes + count);
    note([kept, offset](cairo_t* to) { __real_cairo_set_dash(to, kept.data(), static_cast<int>(kept.size()), offset); });
}

// Sources are kept alive by the log; surfaces made over an image's pixels read them when replayed, so the
// images must live as long as the log (a frame's pictures do: they are the views' and the caches').
void __real_cairo_set_source(cairo_t*, cairo_pattern_t*);
void __wrap_cairo_set_source(cairo_t* cr, cairo_pattern_t* pattern) {
    __real_cairo_set_source(cr, pattern);
    if (!follows(cr)) return;
    std::shared_ptr<cairo_pattern_t> kept(cairo_pattern_reference(pattern), cairo_pattern_destroy);
    note([kept](cairo_t* to) { __real_cairo_set_source(to, kept.get()); });
}
void __real_cairo_set_source_surface(cairo_t*, cairo_surface_t*, double, double);
void __wrap_cairo_set_source_surface(cairo_t* cr, cairo_surface_t* surface, double x, double y) {
    __real_cairo_set_source_surface(cr, surface, x, y);
    if (!follows(cr)) return;
    velk::bench::followedSource = cairo_get_source(cr);
    std::shared_ptr<cairo_surface_t> kept(cairo_surface_reference(surface), cairo_surface_destroy);
    note([kept, x, y](cairo_t* to) { __real_cairo_set_source_surface(to, kept.get(), x, y); });
}
// The source pattern a surface was just set as, adjusted: the same adjustment of the replayed context's source.
void __real_cairo_pattern_set_extend(cairo_pattern_t*, cairo_extend_t);
void __wrap_cairo_pattern_set_extend(cairo_pattern_t* pattern, cairo_extend_t extend) {
    __real_cairo_pattern_set_extend(pattern, extend);
    if (velk::bench::logging && pattern == velk::bench::followedSource)
        note([extend](cairo_t* to) { __real_cairo_pattern_set_extend(cairo_get_source(to), extend); });
}
void __real_cairo_pattern_set_filter(cairo_pattern_t*, cairo_filter_t);
void __wrap_cairo_pattern_set_filter(cairo_pattern_t* pattern, cairo_filter_t filter) {
    __real_cairo_pattern_set_filter(pattern, filter);
    if (velk::bench::logging && pattern == velk::bench::followedSource)
        note([filter](cairo_t* to) { __real_cairo_pattern_set_filter(cairo_get_source(to), filter); });
}

void __real_pango_cairo_show_layout(cairo_t*, PangoLayout*);
void __wrap_pango_cairo_show_layout(cairo_t* cr, PangoLayout* layout) {
    __real_pango_cairo_show_layout(cr, layout);
    if (!follows(cr)) return;
    std::shared_ptr<PangoLayout> kept(static_cast<PangoLayout*>(g_object_ref(layout)), g_object_unref);
    note([kept](cairo_t* to) { __real_pango_cairo_show_layout(to, kept.get()); });
}
void __real_pango_cairo_show_layout_line(cairo_t*, PangoLayoutLine*);
void __wrap_pango_cairo_show_layout_line(cairo_t* cr, PangoLayoutLine* line) {
    __real_pango_cairo_show_layout_line(cr, line);
    if (!follows(cr)) return;
    std::shared_ptr<PangoLayoutLine> kept(pango_layout_line_ref(line), pango_layout_line_unref);
    note([kept](cairo_t* to) { __real_pango_cairo_show_layout_line(to, kept.get()); });
}

}  // extern "C"
#pragma GCC visibility pop

namespace velk::bench {

CairoLog::CairoLog() = default;
CairoLog::~CairoLog() = default;

void CairoLog::record(gfx::Size size, double scale, const std::function<void(gfx::Canvas&)>& draw) {
    const int width = static_cast<int>(std::ceil(size.width * scale)), height = static_cast<int>(std::ceil(size.height * scale));
    for (gfx::Image* bitmap : {&scratch_, &targets_[0], &targets_[1]}) {
        if (bitmap->pixelWidth() != width || bitmap->pixelHeight() != height) *bitmap = gfx::Image(width, height, scale);
    }
    scale_ = scale;
    calls_.clear();
    logging = &calls_;
    followed = nullptr;
    followedSource = nullptr;
    {
        // Drawn over a bitmap of the log's own, so that logging leaves the renderer's bitmaps as they were.
        gfx::Canvas canvas(scratch_.mutableBytes(), width, height, scratch_.stride(), scale);
        draw(canvas);
    }
    logging = nullptr;
    followed = nullptr;
    followedSource = nullptr;
}

void CairoLog::replay(gfx::Image& target) const {
    cairo_surface_t* surface = cairo_image_surface_create_for_data(target.mutableBytes(), CAIRO_FORMAT_ARGB32,
                                                                   target.pixelWidth(), target.pixelHeight(), target.stride());
    cairo_surface_set_device_scale(surface, scale_, scale_);
    cairo_t* cr = __real_cairo_create(surface);
    for (const Call& call : calls_) call.make(cr);
    cairo_destroy(cr);
    cairo_surface_flush(surface);
    cairo_surface_destroy(surface);
}

void CairoLog::replayInTurn() {
    gfx::Image& target = targets_[turn_];
    turn_ = 1 - turn_;
    replay(target);
}

int CairoLog::differenceFrom(const gfx::Image& drawn) const {
    gfx::Image made(drawn.pixelWidth(), drawn.pixelHeight(), drawn.scale());
    replay(made);
    int largest = 0;
    for (int y = 0; y < drawn.pixelHeight(); ++y) {
        for (int x = 0; x < drawn.pixelWidth(); ++x) {
            const std::uint32_t p = drawn.pixel(x, y), q = made.pixel(x, y);
            for (int shift = 0; shift < 32; shift += 8)
                largest = std::max(largest, std::abs(int(p >> shift & 0xFF) - int(q >> shift & 0xFF)));
        }
    }
    return largest;
}

}  // namespace velk::bench
