/*
 * Finds caret rectangles in the laid-out text and draws either a thin caret bar or a translucent
 * tint over a selection that may span lines. The text-based draw resolves both selection ends
 * through rect() and hands the rectangles to the rect-based draw.
 */
#include <velk/ui/Caret.hpp>

#include <velk/gfx/Canvas.hpp>
#include <velk/gfx/Path.hpp>

namespace velk::ui {

namespace {

constexpr double kCaretWidth = 2;
constexpr double kSelectionAlpha = 0.25;

}  // namespace

gfx::Rect Caret::rect(const gfx::AttributedString& shown, std::size_t index, const gfx::Rect& area,
                      const gfx::TextOptions& options, const gfx::Font& font) {
    // The x is offset by half the caret width so that the bar, centred on x when drawn, stays
    // inside the area. Example: with left alignment and minX 10, x is 11 and the bar covers 10 to
    // 12.
    if (shown.isEmpty()) {
        // No text to lay out: the caret stands where the first character would.
        double x = options.alignment == gfx::TextAlignment::center  ? area.midX() + kCaretWidth / 2
                   : options.alignment == gfx::TextAlignment::right ? area.maxX() - kCaretWidth / 2
                                                                    : area.minX() + kCaretWidth / 2;
        return {x, area.minY(), 0, font.lineHeight()};
    }
    // caretRect works in the text's own coordinates, so the result is shifted to the area's
    // origin.
    return shown.caretRect(index, area.width(), options).offsetBy(area.minX(), area.minY());
}

void Caret::draw(gfx::Canvas& canvas, const gfx::AttributedString& shown, std::size_t start, std::size_t end,
                 const gfx::Rect& area, const gfx::TextOptions& options, const gfx::Font& font, const gfx::Color& tint) {
    const gfx::Rect from = rect(shown, start, area, options, font);
    // An empty string can show no selection, only a caret.
    const bool selects = start != end && !shown.isEmpty();
    draw(canvas, from, selects ? rect(shown, end, area, options, font) : from, selects, area, font, tint);
}

void Caret::draw(gfx::Canvas& canvas, const gfx::Rect& from, const gfx::Rect& to, bool selects, const gfx::Rect& area,
                 const gfx::Font& font, const gfx::Color& tint) {
    if (!selects) {
        canvas.fill(gfx::Path::rect({from.minX() - kCaretWidth / 2, from.minY(), kCaretWidth, from.height()}), tint);
        return;
    }
    // Line by line: the first from the start, whole lines between, the last up to the end.
    const double lineHeight = from.height() > 0 ? from.height() : font.lineHeight();
    // Steps one line height from the start line to the end line; the 0.5 absorbs rounding.
    // Example: from y 0 to y 40 with a line height of 20 fills rows at 0, 20 and 40, and a single
    // line runs from from.minX to to.minX.
    for (double y = from.minY(); y <= to.minY() + 0.5; y += lineHeight) {
        const double left = y == from.minY() ? from.minX() : area.minX();
        const double right = y + 0.5 >= to.minY() ? to.minX() : area.maxX();
        // Skips empty spans, such as a selection ending at the very start of a line.
        if (right > left) canvas.fill(gfx::Path::rect({left, y, right - left, lineHeight}), tint.withAlpha(kSelectionAlpha));
    }
}

}  // namespace velk::ui
