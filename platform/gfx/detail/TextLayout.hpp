#pragma once
#include <cairo.h>
#include <pango/pangocairo.h>

#include <functional>
#include <optional>
#include <utility>
#include <vector>

#include <velk/gfx/AttributedString.hpp>
#include <velk/gfx/Font.hpp>
#include <velk/gfx/TextOptions.hpp>

namespace velk::gfx::detail {

// A pango layout of attributed text in points, for measuring or drawing. Internal to gfx.
class TextLayout {
public:
    // Lays out on this thread's shared context, for measuring and for drawing on any canvas of this thread
    // (unhinted, the layout is the same at every scale). width <= 0: no wrapping; height <= 0: no height limit;
    // colours are multiplied by `alpha`.
    TextLayout(const AttributedString& text, double width, double height, const TextOptions& options,
               double alpha = 1);
    // The same on a context of the caller's (configured as below).
    TextLayout(PangoContext* context, const AttributedString& text, double width, double height,
               const TextOptions& options, double alpha = 1);
    ~TextLayout();
    TextLayout(const TextLayout&) = delete;
    TextLayout& operator=(const TextLayout&) = delete;

    Size size() const;
    // The caret before the byte at `index` of the text: a line-high rectangle of no width.
    Rect caret(std::size_t index) const;
    // Draws with the layout's top-left at `origin`, only the lines whose ink reaches the clip; how many were drawn.
    // `clipFor`, given where a drawing's ink may reach (user space), narrows the clip for it and says whether it
    // saved cairo's state to do so.
    std::size_t draw(cairo_t* cr, Point origin, const std::function<bool(const Rect&)>& clipFor = {}) const;

    // Its lines, for text laid out a line at a time (WrappedText): where each starts in the text, its logical top
    // and height, and whether its paragraph runs right to left.
    struct LineMetrics {
        std::size_t start;
        double top, height;
        bool rightToLeft;
    };
    int lineCount() const;
    LineMetrics lineMetrics(int index) const;
    // Draws one line, the layout's top-left at `origin`.
    void drawLine(cairo_t* cr, int index, Point origin, const std::function<bool(const Rect&)>& clipFor = {}) const;

    // A pango description of the font, sized in points through absolute sizes. Caller frees it.
    static PangoFontDescription* describe(const Font& font);
    // Sets the options every context of ours has.
    static void configure(PangoContext* context);
    // This thread's measuring context, refreshed after font registrations.
    static PangoContext* measuringContext();
    // The bytes of text this thread has laid out.
    static std::size_t bytesLaidOut();

private:
    void build(PangoContext* context, const AttributedString& text, double width, double height,
               const TextOptions& options, double alpha);

    // A line's place in the layout (pango units), as drawing needs it.
    struct Line {
        PangoLayoutLine* line;
        int x, baseline;
        int top, bottom;  // its ink and logical extents together
        int left, right;
        int logicalTop, logicalHeight;
    };
    const std::vector<Line>& lines() const;
    // Shows a line, its clip narrowed by `clipFor` where that asks.
    void showLine(cairo_t* cr, const Line& line, Point origin, const std::function<bool(const Rect&)>& clipFor) const;

    PangoLayout* layout_ = nullptr;
    mutable std::vector<Line> lines_;  // measured at the first drawing
    // The last caret asked for: a frame asks for the same one again, and pango walks the text to find it.
    mutable std::optional<std::pair<std::size_t, Rect>> lastCaret_;
    std::size_t lead_ = 0;  // bytes put in front of the text (a direction mark)
    bool empty_ = false;
    int visibleLines_ = 0;  // 0: all lines
};

}  // namespace velk::gfx::detail
