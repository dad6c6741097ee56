#include <velk/survey/TooltipLabel.hpp>

#include <velk/gfx/Canvas.hpp>
#include <velk/gfx/Path.hpp>

namespace velk {

// The pointer lies below the label's bounds; a label that clips to its bounds does not show it.
void TooltipLabel::draw(gfx::Canvas& canvas, const gfx::Rect& rect) const {
    ui::Label::draw(canvas, rect);
    const double half = kPointerSize / 2;
    gfx::Path pointer;
    pointer.moveTo({rect.width() / 2 - half, rect.height()});
    pointer.lineTo({rect.width() / 2 + half, rect.height()});
    pointer.lineTo({rect.width() / 2, rect.height() + kPointerSize});
    pointer.close();
    canvas.fill(pointer, gfx::Color::black());
}

}  // namespace velk
