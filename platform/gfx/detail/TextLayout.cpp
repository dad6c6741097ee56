/*
 * Turns an AttributedString into a pango layout and reads its size, caret positions and per-line
 * metrics, drawing it through pango-cairo. build joins the runs into one UTF-8 string, optionally
 * after a direction mark of lead_ bytes. It attaches font, colour, alpha and underline attributes
 * per run, then sets alignment, wrapping and ellipsizing from the options. Line extents are
 * gathered lazily into lines_ and the last caret is memoized; both stay valid because the layout
 * is not changed after build. Measuring layouts share a per-thread context that is recreated when
 * the font map or the registry's generation changes.
 */
#include <velk/gfx/detail/TextLayout.hpp>

#include <algorithm>
#include <cmath>

#include <velk/gfx/FontRegistry.hpp>
#include <velk/gfx/detail/FontMaps.hpp>

namespace velk::gfx::detail {
namespace {

// Maps a 0 to 1 component onto pango's 16-bit range after clamping: 0.5 gives lround(32767.5) =
// 32768, and 1.2 gives 65535.
guint16 channel(double value) { return static_cast<guint16>(std::lround(std::clamp(value, 0.0, 1.0) * 65535)); }

// Attributes cover the byte range [start, end) of the joined text.
void insert(PangoAttrList* list, PangoAttribute* attribute, guint start, guint end) {
    attribute->start_index = start;
    attribute->end_index = end;
    pango_attr_list_insert(list, attribute);
}

// Pango warns on invalid UTF-8; bad bytes become replacement characters quietly instead.
void appendValidUTF8(std::string& out, const std::string& text) {
    if (g_utf8_validate(text.data(), static_cast<gssize>(text.size()), nullptr)) {
        out += text;
        return;
    }
    // g_utf8_make_valid returns a newly allocated string, freed as soon as it is appended.
    gchar* valid = g_utf8_make_valid(text.data(), static_cast<gssize>(text.size()));
    out += valid;
    g_free(valid);
}

// Only the three truncating modes ellipsize; every other mode maps to none.
PangoEllipsizeMode ellipsizeFor(LineBreakMode mode) {
    switch (mode) {
        case LineBreakMode::byTruncatingHead: return PANGO_ELLIPSIZE_START;
        case LineBreakMode::byTruncatingMiddle: return PANGO_ELLIPSIZE_MIDDLE;
        case LineBreakMode::byTruncatingTail: return PANGO_ELLIPSIZE_END;
        default: return PANGO_ELLIPSIZE_NONE;
    }
}

// Bytes handed to pango on this thread, direction marks included; bytesLaidOut reads it.
thread_local std::size_t laidOut = 0;

// Where ink between these edges (pango units from a layout's top-left at `origin`) may reach, in user space.
Rect inkReach(Point origin, int left, int top, int right, int bottom) {
    // Units are points times PANGO_SCALE: with 1024, 2048 units is 2 points.
    const auto points = [](int units) { return static_cast<double>(units) / PANGO_SCALE; };
    return {origin.x + points(left), origin.y + points(top), points(right - left), points(bottom - top)};
}

}  // namespace

std::size_t TextLayout::bytesLaidOut() { return laidOut; }

// Unhinted metrics and unrounded positions keep a layout the same at every pixel scale.
void TextLayout::configure(PangoContext* context) {
    cairo_font_options_t* options = cairo_font_options_create();
    cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
    cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
    cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_GRAY);
    pango_cairo_context_set_font_options(context, options);
    cairo_font_options_destroy(options);
    pango_context_set_round_glyph_positions(context, FALSE);
}

PangoContext* TextLayout::measuringContext() {
    struct Holder {
        PangoContext* context = nullptr;
        PangoFontMap* map = nullptr;
        unsigned generation = 0;
        ~Holder() {
            if (context) g_object_unref(context);
        }
    };
    // One holder per thread, and its destructor releases the context when the thread ends.
    thread_local Holder holder;
    PangoFontMap* map = FontMaps::current();
    unsigned generation = FontRegistry::shared().generation();
    // Rebuilt when the font map changes or a font registration bumps the generation, so that
    // measurement sees the new faces.
    if (!holder.context || holder.map != map || holder.generation != generation) {
        if (holder.context) g_object_unref(holder.context);
        holder.context = pango_font_map_create_context(map);
        holder.map = map;
        holder.generation = generation;
        configure(holder.context);
    }
    return holder.context;
}

PangoFontDescription* TextLayout::describe(const Font& font) {
    PangoFontDescription* description = pango_font_description_new();
    pango_font_description_set_family(description, font.familyName().c_str());
    pango_font_description_set_weight(description, static_cast<PangoWeight>(font.weight()));
    pango_font_description_set_style(description, font.isItalic() ? PANGO_STYLE_ITALIC : PANGO_STYLE_NORMAL);
    // Absolute sizes are in pango units: a 12-point font becomes 12 * 1024 = 12288.
    pango_font_description_set_absolute_size(description, font.pointSize() * PANGO_SCALE);
    return description;
}

TextLayout::TextLayout(const AttributedString& text, double width, double height, const TextOptions& options,
                       double alpha) {
    build(measuringContext(), text, width, height, options, alpha);
}

TextLayout::TextLayout(PangoContext* context, const AttributedString& text, double width, double height,
                       const TextOptions& options, double alpha) {
    build(context, text, width, height, options, alpha);
}

TextLayout::~TextLayout() {
    if (layout_) g_object_unref(layout_);
}

void TextLayout::build(PangoContext* context, const AttributedString& text, double width, double height,
                       const TextOptions& options, double alpha) {
    layout_ = pango_layout_new(context);
    // Recorded so that size, draw and lineCount treat empty text as nothing, although pango still
    // gives it a line.
    empty_ = text.isEmpty();
    std::string plain;
    // Pango takes each paragraph's direction from its first strong character: a mark of the given direction in
    // front stands for the paragraph the text was cut from.
    if (options.direction != WritingDirection::natural) {
        // U+200E and U+200F are each 3 bytes in UTF-8, so lead_ becomes 3, and caret and
        // lineMetrics shift indexes by it.
        plain = options.direction == WritingDirection::leftToRight ? "\u200E" : "\u200F";
        lead_ = plain.size();
    }
    PangoAttrList* attributes = pango_attr_list_new();
    for (const auto& run : text.runs()) {
        // The first run starts at 0 rather than after the mark, so the mark takes the first run's
        // attributes, font included.
        auto start = static_cast<guint>(&run == &text.runs().front() ? 0 : plain.size());
        appendValidUTF8(plain, run.text);
        auto end = static_cast<guint>(plain.size());
        const TextAttributes& look = run.attributes;
        PangoFontDescription* description = describe(look.effectiveFont());
        insert(attributes, pango_attr_font_desc_new(description), start, end);
        pango_font_description_free(description);
        insert(attributes, pango_attr_foreground_new(channel(look.color.red), channel(look.color.green), channel(look.color.blue)),
               start, end);
        // Pango reads an alpha of 0 as "unset": the faintest it takes is 1.
        insert(attributes, pango_attr_foreground_alpha_new(std::max<guint16>(1, channel(look.color.alpha * alpha))), start, end);
        if (look.underline) insert(attributes, pango_attr_underline_new(PANGO_UNDERLINE_SINGLE), start, end);
    }
    // The mark is never drawn: kept in the first run's font, it leaves the line's height alone.
    if (lead_ > 0) insert(attributes, pango_attr_fallback_new(FALSE), 0, static_cast<guint>(lead_));
    pango_layout_set_text(layout_, plain.c_str(), static_cast<int>(plain.size()));
    // The count includes the mark's bytes.
    laidOut += plain.size();
    pango_layout_set_attributes(layout_, attributes);
    pango_attr_list_unref(attributes);

    switch (options.alignment) {
        case TextAlignment::center: pango_layout_set_alignment(layout_, PANGO_ALIGN_CENTER); break;
        case TextAlignment::right: pango_layout_set_alignment(layout_, PANGO_ALIGN_RIGHT); break;
        // Justified text keeps pango's default left alignment and has its lines stretched; natural
        // and left alignment leave the default as well.
        case TextAlignment::justified: pango_layout_set_justify(layout_, TRUE); break;
        default: break;
    }

    PangoEllipsizeMode ellipsize = ellipsizeFor(options.lineBreakMode);
    // Wrapping and ellipsizing apply only with a positive width; without one, text breaks only at
    // its own newlines.
    if (width > 0) {
        pango_layout_set_width(layout_, static_cast<int>(width * PANGO_SCALE));
        pango_layout_set_wrap(layout_, options.lineBreakMode == LineBreakMode::byCharWrapping ? PANGO_WRAP_CHAR
                                                                                           : PANGO_WRAP_WORD_CHAR);
        // Pango ellipsizes only where a limit is set; its line limit counts per paragraph.
        if (ellipsize != PANGO_ELLIPSIZE_NONE && (options.numberOfLines > 0 || height > 0)) {
            pango_layout_set_ellipsize(layout_, ellipsize);
            // A negative height is a line count per paragraph, so numberOfLines 2 gives -2;
            // otherwise it is the height in units, and 40 points gives 40960.
            pango_layout_set_height(layout_, options.numberOfLines > 0 ? -options.numberOfLines
                                                                       : static_cast<int>(height * PANGO_SCALE));
        }
    }
    // Without ellipsizing, wrapping can give more lines than asked; visibleLines_ then makes size
    // count and draw show only the first ones. With numberOfLines 2, five lines set it to 2, and
    // two lines leave it at 0.
    if (options.numberOfLines > 0 && pango_layout_get_line_count(layout_) > options.numberOfLines)
        visibleLines_ = options.numberOfLines;
}

Size TextLayout::size() const {
    if (empty_) return {};
    if (visibleLines_ == 0) {
        PangoRectangle logical;
        pango_layout_get_extents(layout_, nullptr, &logical);
        return {static_cast<double>(logical.width) / PANGO_SCALE, static_cast<double>(logical.height) / PANGO_SCALE};
    }
    // Only the first lines count: the widest of them, down to the bottom of the last.
    PangoLayoutIter* iter = pango_layout_get_iter(layout_);
    int widest = 0, bottom = 0;
    for (int line = 0; line < visibleLines_; ++line) {
        PangoRectangle logical;
        pango_layout_iter_get_line_extents(iter, nullptr, &logical);
        widest = std::max(widest, logical.width);
        // Taken from the last line visited, which is the lowest because the iterator goes down in
        // order.
        bottom = logical.y + logical.height;
        if (!pango_layout_iter_next_line(iter)) break;
    }
    pango_layout_iter_free(iter);
    return {static_cast<double>(widest) / PANGO_SCALE, static_cast<double>(bottom) / PANGO_SCALE};
}

Rect TextLayout::caret(std::size_t index) const {
    // Keyed on the index alone, since the layout is fixed after build.
    if (lastCaret_ && lastCaret_->first == index) return lastCaret_->second;
    PangoRectangle strong;
    // The caller's index leaves out the direction mark: with a 3-byte mark, index 0 asks pango for
    // byte 3.
    pango_layout_get_cursor_pos(layout_, static_cast<int>(index + lead_), &strong, nullptr);
    const Rect rect{static_cast<double>(strong.x) / PANGO_SCALE, static_cast<double>(strong.y) / PANGO_SCALE, 0,
                    static_cast<double>(strong.height) / PANGO_SCALE};
    lastCaret_ = {index, rect};
    return rect;
}

const std::vector<TextLayout::Line>& TextLayout::lines() const {
    // Filled once: the do-while pushes at least one line, so a non-empty vector means it was
    // already built.
    if (!lines_.empty()) return lines_;
    PangoLayoutIter* iter = pango_layout_get_iter(layout_);
    do {
        PangoRectangle ink, logical;
        pango_layout_iter_get_line_extents(iter, &ink, &logical);
        // top, bottom, left and right join the ink and logical extents, so glyphs that overhang
        // the line box still count as visible.
        lines_.push_back({pango_layout_iter_get_line_readonly(iter), logical.x, pango_layout_iter_get_baseline(iter),
                          std::min(ink.y, logical.y), std::max(ink.y + ink.height, logical.y + logical.height),
                          std::min(ink.x, logical.x), std::max(ink.x + ink.width, logical.x + logical.width),
                          logical.y, logical.height});
    } while (pango_layout_iter_next_line(iter));
    pango_layout_iter_free(iter);
    return lines_;
}

std::size_t TextLayout::draw(cairo_t* cr, Point origin, const std::function<bool(const Rect&)>& clipFor) const {
    if (empty_) return 0;
    cairo_save(cr);
    if (visibleLines_ > 0) {
        PangoRectangle logical;
        pango_layout_get_extents(layout_, nullptr, &logical);
        // The clip's height is that of the visible lines, which hides every line past
        // numberOfLines.
        cairo_rectangle(cr, origin.x + static_cast<double>(logical.x) / PANGO_SCALE, origin.y,
                        static_cast<double>(logical.width) / PANGO_SCALE, size().height);
        cairo_clip(cr);
    }
    // The clip's rows in the layout's units, a pixel wider each way for anti-aliasing.
    double x1 = 0, top = 0, x2 = 0, bottom = 0;
    cairo_clip_extents(cr, &x1, &top, &x2, &bottom);
    const double slack = 1;
    // For clip rows 100 to 140 with origin.y 90: from = (100 - 90 - 1) * 1024 = 9216, and to =
    // (140 - 90 + 1) * 1024 = 52224.
    const double from = (top - origin.y - slack) * PANGO_SCALE, to = (bottom - origin.y + slack) * PANGO_SCALE;
    const std::vector<Line>& all = lines();
    std::size_t drawn = 0;
    // Counts the lines that overlap the open interval (from, to); the loop below uses the same
    // test to pick the lines it draws.
    for (const Line& line : all) drawn += line.bottom > from && line.top < to ? 1 : 0;
    const auto clipped = [&](const Rect& ink, const auto& show) {
        // clipFor may save cairo's state to narrow the clip, and only then is the state restored
        // after showing.
        const bool saved = clipFor && clipFor(ink);
        show();
        if (saved) cairo_restore(cr);
    };
    // When every line is visible, a single show of the whole layout draws it, and clipFor is given
    // the union of every line's reach.
    if (drawn == all.size()) {
        // Starting at 0 keeps the layout's origin inside the reach.
        int left = 0, top = 0, right = 0, bottom = 0;
        for (const Line& line : all) {
            left = std::min(left, line.left);
            right = std::max(right, line.right);
            top = std::min(top, line.top);
            bottom = std::max(bottom, line.bottom);
        }
        clipped(inkReach(origin, left, top, right, bottom), [&] {
            cairo_move_to(cr, origin.x, origin.y);
            pango_cairo_show_layout(cr, layout_);
        });
    } else {
        for (const Line& line : all) {
            if (line.bottom <= from || line.top >= to) continue;
            showLine(cr, line, origin, clipFor);
        }
    }
    cairo_restore(cr);
    // The count is taken before drawing; empty text returns 0.
    return drawn;
}

void TextLayout::showLine(cairo_t* cr, const Line& line, Point origin, const std::function<bool(const Rect&)>& clipFor) const {
    const bool saved = clipFor && clipFor(inkReach(origin, line.left, line.top, line.right, line.bottom));
    cairo_move_to(cr, origin.x + static_cast<double>(line.x) / PANGO_SCALE,
                  origin.y + static_cast<double>(line.baseline) / PANGO_SCALE);
    pango_cairo_show_layout_line(cr, line.line);
    if (saved) cairo_restore(cr);
}

// Empty text reports no lines, although pango holds one.
int TextLayout::lineCount() const { return empty_ ? 0 : static_cast<int>(lines().size()); }

TextLayout::LineMetrics TextLayout::lineMetrics(int index) const {
    // at throws std::out_of_range for an index past the lines.
    const Line& line = lines().at(static_cast<std::size_t>(index));
    const auto start = static_cast<std::size_t>(std::max(0, line.line->start_index));
    // The start is shifted back past the mark; the first line starts at 0, inside the mark, and
    // reports 0 instead of going below zero.
    return {start > lead_ ? start - lead_ : 0, static_cast<double>(line.logicalTop) / PANGO_SCALE,
            static_cast<double>(line.logicalHeight) / PANGO_SCALE, line.line->resolved_dir == PANGO_DIRECTION_RTL};
}

void TextLayout::drawLine(cairo_t* cr, int index, Point origin, const std::function<bool(const Rect&)>& clipFor) const {
    showLine(cr, lines().at(static_cast<std::size_t>(index)), origin, clipFor);
}

}  // namespace velk::gfx::detail
