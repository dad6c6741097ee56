#pragma once
#include <memory>

#include <velk/gfx/Geometry.hpp>
#include <velk/ui/LayoutEngine.hpp>

namespace velk::ui {

// Places the views of one tree from their active constraints with the incremental solver. Views
// placed by frame take part through constraints that hold their frames; the others get their frames
// from the solution. Between passes only what changed reaches the solver.
class ConstraintLayoutEngine final : public LayoutEngine {
public:
    ConstraintLayoutEngine();
    ~ConstraintLayoutEngine() override;

    void solve(View& root) override;
    void intrinsicContentSizeDidChange(View& view) override;
    bool intrinsicContentSizesChanged() override;
    bool scrollingMovedGuides(const View& scrolled) const override;

    // The size of `view` from the constraints of its subtree alone, its width and height pulled
    // towards `target` at the given priorities. Frames are left as they are.
    static gfx::Size fittingSize(View& view, gfx::Size target, double horizontalPriority, double verticalPriority);

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace velk::ui
