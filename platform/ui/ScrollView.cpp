/*
 * Scrolls content by moving the view's bounds origin, driven either by a pan recognizer or by
 * wheel-style steps through scrollBy. Every offset change goes through setContentOffset, which
 * calls didScroll so subclasses and the weakly held delegate follow. handlePan records the offset
 * when a drag begins. Each later change sets the offset to that start minus the finger's
 * translation, clamped between minimumContentOffset and maximumContentOffset.
 */
#include <velk/ui/ScrollView.hpp>

#include <algorithm>

#include <velk/ui/PanGestureRecognizer.hpp>
#include <velk/ui/Window.hpp>
#include <velk/ui/InterfaceClass.hpp>

namespace velk::ui {

namespace {
constexpr double kScrollAnimationDuration = 0.3;
}  // namespace

ScrollView::ScrollView()
    : contentGuide_(*this, LayoutGuide::Kind::scrollContent), frameGuide_(*this, LayoutGuide::Kind::scrollFrame) {
    // Content that lies outside the bounds, as scrolled content does, is kept from drawing.
    setClipsToBounds(true);
    pan_ = std::make_shared<PanGestureRecognizer>();
    // Every state change of the pan gesture is routed into handlePan.
    pan_->addHandler([this](GestureRecognizer&) { handlePan(); });
    addGestureRecognizer(pan_);
}

ScrollView::ScrollView(const gfx::Rect& frame) : ScrollView() { setFrame(frame); }

ScrollView::~ScrollView() = default;

void ScrollView::setContentSize(gfx::Size size) { contentSize_ = size; }

void ScrollView::setContentOffset(gfx::Point offset, bool animated) {
    // An unchanged offset returns before didScroll, so the delegate hears only real moves.
    if (offset == contentOffset()) return;
    auto move = [this, offset] { setBounds({offset, bounds().size}); };
    if (animated) {
        // Inside the animation block the bounds get their new origin at once, and the on-screen
        // value moves over 0.3 s.
        View::animate(kScrollAnimationDuration, move);
    } else {
        move();
    }
    // Runs once when the call is made, even when animated, not when the animation finishes.
    didScroll();
}

void ScrollView::setContentInset(const gfx::EdgeInsets& inset) {
    contentInset_ = inset;
    setNeedsLayout();
}

void ScrollView::setScrollEnabled(bool enabled) {
    scrollEnabled_ = enabled;
    // Disabling the recognizer stops drags, while scrollBy checks the flag itself.
    pan_->setEnabled(enabled);
}

gfx::Point ScrollView::minimumContentOffset() const { return {-contentInset_.left, -contentInset_.top}; }

// Example: content 1000 tall, bounds 844, no insets gives max y = 1000 − 844 = 156. Content 500
// tall gives −344, which is raised to the minimum of 0, so the maximum is never below the minimum
// and short content cannot scroll.
gfx::Point ScrollView::maximumContentOffset() const {
    gfx::Point low = minimumContentOffset();
    return {std::max(low.x, contentSize_.width + contentInset_.right - bounds().width()),
            std::max(low.y, contentSize_.height + contentInset_.bottom - bounds().height())};
}

bool ScrollView::scrollBy(double dx, double dy) {
    if (!scrollEnabled_) return false;
    const gfx::Point low = minimumContentOffset(), high = maximumContentOffset(), from = contentOffset();
    // An offset already past the reachable range (content that shrank) is not pulled back by the wheel.
    auto step = [](double at, double by, double lo, double hi) {
        // Example: at 150 with hi 156 and by +10 gives min(160, 156) = 156. At 200, already past
        // 156, by +10 stays at 200 rather than snapping back.
        if (by > 0) return at >= hi ? at : std::min(at + by, hi);
        if (by < 0) return at <= lo ? at : std::max(at + by, lo);
        return at;
    };
    const gfx::Point to{step(from.x, dx, low.x, high.x), step(from.y, dy, low.y, high.y)};
    // No movement on either axis reports false, so the caller learns the step did nothing.
    if (to == from) return false;
    setContentOffset(to);
    return true;
}

void ScrollView::didScroll() {
    if (auto d = delegate()) d->scrollViewDidScroll(*this);
}

void ScrollView::handlePan() {
    switch (pan_->state()) {
    case GestureRecognizer::State::began:
        dragging_ = true;
        dragStartOffset_ = contentOffset();
        // Both onDrag and interactive end editing in the window as soon as a drag begins.
        if (keyboardDismissMode_ != KeyboardDismissMode::none) {
            if (Window* window = windowPtr()) window->endEditing(true);
        }
        if (auto d = delegate()) d->scrollViewWillBeginDragging(*this);
        break;
    case GestureRecognizer::State::changed: {
        // Window coordinates: the scroll view's own ones move with the content.
        gfx::Point moved = pan_->translationIn(nullptr);
        gfx::Point low = minimumContentOffset(), high = maximumContentOffset();
        // Example: start y 100 and the finger moves down 30 gives y 70, content following the
        // finger. std::clamp needs low ≤ high, which maximumContentOffset guarantees.
        setContentOffset({std::clamp(dragStartOffset_.x - moved.x, low.x, high.x),
                          std::clamp(dragStartOffset_.y - moved.y, low.y, high.y)});
        break;
    }
    case GestureRecognizer::State::ended:
    case GestureRecognizer::State::cancelled:
        // There is no momentum after release, so willDecelerate is always reported false.
        dragging_ = false;
        if (auto d = delegate()) d->scrollViewDidEndDragging(*this, false);
        break;
    default: break;
    }
}

void ScrollView::describe(InterfaceClass<ScrollView>& c) {
    using M = KeyboardDismissMode;
    c.property("contentSize", [](ScrollView& s, const base::Value& x, InterfaceContext& ctx, const std::string& k) {
        // Anything other than a two-element array is reported through ctx.fail before the numbers
        // are read.
        if (!x.is_array() || x.size() != 2) ctx.fail("\"" + k + "\" must be [width, height]");
        s.setContentSize({InterfaceValue::number(x[0], ctx, k), InterfaceValue::number(x[1], ctx, k)});
    });
    c.property("contentInset", &ScrollView::setContentInset);
    c.property("scrollEnabled", &ScrollView::setScrollEnabled);
    c.property("showsVerticalScrollIndicator", &ScrollView::setShowsVerticalScrollIndicator);
    c.property("showsHorizontalScrollIndicator", &ScrollView::setShowsHorizontalScrollIndicator);
    c.property("keyboardDismissMode", &ScrollView::setKeyboardDismissMode,
               {{"none", M::none}, {"onDrag", M::onDrag}, {"interactive", M::interactive}});
}

}  // namespace velk::ui
