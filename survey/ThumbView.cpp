/*
 * Both constructors paint the view orange and add a round orange dot, kDotSize wide, around the
 * frame's midpoint.
 */
#include <velk/survey/ThumbView.hpp>

#include <memory>

namespace velk {

ThumbView::ThumbView() { addDot(); }

ThumbView::ThumbView(const gfx::Rect& frame) : ui::View(frame) { addDot(); }

gfx::Color ThumbView::orange() { return gfx::Color::rgba(1, 0.5, 0); }

void ThumbView::addDot() {
    setBackgroundColor(orange());
    const gfx::Rect placed = frame();
    const double half = kDotSize / 2;
    auto dot = std::make_shared<ui::View>(gfx::Rect{placed.midX() - half, placed.midY() - half, kDotSize, kDotSize});
    dot->setBackgroundColor(orange());
    // A radius of half the side turns the square dot into a circle.
    dot->layer().cornerRadius = half;
    addSubview(std::move(dot));
}

}  // namespace velk
