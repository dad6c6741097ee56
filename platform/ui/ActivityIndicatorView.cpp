/*
 * Draws an eight-spoke spinner whose brightest spoke moves with the main run loop's clock, and
 * ties the view's visibility to whether it is animating. startAnimating sets animating_ and marks
 * the view for display. While animating_ is set, each draw reads the clock again, so the frame
 * shown depends on when the view is drawn. stopAnimating and setHidesWhenStopped hide the view
 * only when hidesWhenStopped_ is set and it is not animating.
 */
#include <velk/ui/ActivityIndicatorView.hpp>

#include <algorithm>
#include <cmath>
#include <numbers>

#include <velk/base/RunLoop.hpp>
#include <velk/gfx/Canvas.hpp>
#include <velk/gfx/Path.hpp>
#include <velk/ui/InterfaceClass.hpp>

namespace velk::ui {

namespace {
constexpr int kSpokes = 8;
constexpr double kSecondsPerTurn = 1;
}  // namespace

ActivityIndicatorView::ActivityIndicatorView(Style style) : style_(style) {
    setUserInteractionEnabled(false);
    gfx::Size size = intrinsicContentSize();
    setFrame({{0, 0}, size});
    // Starts hidden because animating_ begins false and hidesWhenStopped_ begins true, which is
    // the same rule setHidesWhenStopped applies.
    setHidden(true);
}

void ActivityIndicatorView::startAnimating() {
    animating_ = true;
    setHidden(false);
    setNeedsDisplay();  // its first frame, whose turn asks for the next ones
}

void ActivityIndicatorView::stopAnimating() {
    animating_ = false;
    if (hidesWhenStopped_) setHidden(true);
}

void ActivityIndicatorView::setHidesWhenStopped(bool hides) {
    hidesWhenStopped_ = hides;
    setHidden(hides && !animating_);
}

void ActivityIndicatorView::setStyle(Style style) {
    style_ = style;
    // Unlike the constructor, this leaves the frame alone and only tells layout that the natural
    // size changed.
    invalidateIntrinsicContentSize();
}

gfx::Size ActivityIndicatorView::intrinsicContentSize() const {
    return style_ == Style::large ? gfx::Size{37, 37} : gfx::Size{20, 20};
}

void ActivityIndicatorView::draw(gfx::Canvas& canvas, const gfx::Rect& rect) const {
    double radius = std::min(rect.width(), rect.height()) / 2;
    if (radius <= 0) return;
    // turn is the fraction of the current revolution, from 0 up to but not including 1. At one
    // second per turn, a clock of 12.3 gives 0.3 and lead = int(0.3 * 8) = 2. When stopped, turn
    // is 0, so spoke 0 leads.
    double turn = animating_ ? std::fmod(base::RunLoop::main().clock().now() / kSecondsPerTurn, 1.0) : 0;
    int lead = static_cast<int>(turn * kSpokes);
    gfx::Point c{rect.midX(), rect.midY()};
    // A medium view (20 by 20, radius 10) gets width 2. Very small rects are held at 1.5.
    double width = std::max(1.5, radius / 5);
    for (int i = 0; i < kSpokes; ++i) {
        // The quarter-turn offset puts spoke 0 at angle -pi/2 instead of along the positive x
        // axis.
        double angle = 2 * std::numbers::pi * i / kSpokes - std::numbers::pi / 2;
        // Fade drops one eighth for each step a spoke trails the lead. With lead 2, spoke 2 gets
        // 1, spoke 1 gets 7/8, and spoke 3 (seven steps behind) gets 1/8. Alpha then spans 0.25 to
        // 1 of the colour's own alpha.
        double fade = 1 - double((lead - i + kSpokes) % kSpokes) / kSpokes;
        gfx::Path spoke;
        spoke.moveTo({c.x + std::cos(angle) * radius * 0.5, c.y + std::sin(angle) * radius * 0.5});
        // Each spoke runs from half the radius out to the radius minus half the stroke width.
        spoke.lineTo({c.x + std::cos(angle) * (radius - width / 2), c.y + std::sin(angle) * (radius - width / 2)});
        canvas.stroke(spoke, color_.withAlpha(color_.alpha * (0.25 + 0.75 * fade)), width);
    }
}

void ActivityIndicatorView::describe(InterfaceClass<ActivityIndicatorView>& c) {
    c.property("style", &ActivityIndicatorView::setStyle, {{"medium", Style::medium}, {"large", Style::large}});
    c.property("color", &ActivityIndicatorView::setColor);
    c.property("hidesWhenStopped", &ActivityIndicatorView::setHidesWhenStopped);
    c.property("animating", [](ActivityIndicatorView& a, bool animating) { animating ? a.startAnimating() : a.stopAnimating(); });
}

}  // namespace velk::ui
