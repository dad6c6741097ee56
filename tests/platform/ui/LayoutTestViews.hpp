/*
 * Helpers for layout tests. SizedView reports an intrinsic size that can be changed later, and
 * constrainedView returns a plain view; both turn off autoresizing-mask constraints so only
 * explicit constraints place them. CountingEngine forwards every call to a ConstraintLayoutEngine
 * and counts solve calls, so tests can assert how often layout ran.
 */
#pragma once
#include <memory>

#include <velk/ui/View.hpp>
#include <velk/ui/layout/ConstraintLayoutEngine.hpp>

namespace velk::ui::testing {

// A view whose content wants a fixed size, as a label's text does.
class SizedView : public View {
public:
    explicit SizedView(gfx::Size size) : size_(size) { setTranslatesAutoresizingMaskIntoConstraints(false); }
    gfx::Size intrinsicContentSize() const override { return size_; }
    void setSize(gfx::Size size) {
        size_ = size;
        // Storing the size alone is not enough; invalidating it is what makes layout read the new
        // size.
        invalidateIntrinsicContentSize();
    }

private:
    gfx::Size size_;
};

inline std::shared_ptr<View> constrainedView() {
    auto view = std::make_shared<View>();
    view->setTranslatesAutoresizingMaskIntoConstraints(false);
    return view;
}

// The window's engine, counting its solves.
class CountingEngine : public LayoutEngine {
public:
    void solve(View& root) override {
        // Counted before forwarding, so each call to solve is counted whether or not the inner
        // solve finishes.
        ++solves;
        engine.solve(root);
    }
    void intrinsicContentSizeDidChange(View& view) override { engine.intrinsicContentSizeDidChange(view); }
    bool intrinsicContentSizesChanged() override { return engine.intrinsicContentSizesChanged(); }
    bool scrollingMovedGuides(const View& scrolled) const override { return engine.scrollingMovedGuides(scrolled); }
    ConstraintLayoutEngine engine;
    int solves = 0;
};

}  // namespace velk::ui::testing
