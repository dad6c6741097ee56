#pragma once
#include <functional>
#include <memory>

namespace velk::ui {

class View;

// Places the constraint-driven views of one view tree. The layout pass asks the engine of the tree's
// root first, then runs layoutSubviews top-down.
class LayoutEngine {
public:
    using Factory = std::function<std::shared_ptr<LayoutEngine>()>;

    virtual ~LayoutEngine() = default;

    // Sets the frames of the views under `root` that constraints place.
    virtual void solve(View& root) = 0;
    // A view's intrinsic content size may have changed; the next solve must read it again.
    virtual void intrinsicContentSizeDidChange(View&) {}
    // Whether a size noted by intrinsicContentSizeDidChange since the last solve differs from the one the
    // engine placed by, so that a solve is needed (a keystroke that keeps a text's size needs none).
    virtual bool intrinsicContentSizesChanged() { return true; }
    // A view left the tree; the engine drops what it keeps for it.
    virtual void viewDidLeaveTree(View&) {}
    // Whether the offset `scrolled` just took moved an edge the engine placed below it by its position in
    // the window (a safe area), so that the scroll needs a solve.
    virtual bool scrollingMovedGuides(const View& /*scrolled*/) const { return true; }

    // Makes the engine that a tree root gets on its first layout pass, when it has none of its own.
    static void setFactory(Factory factory);
    // None when no factory is set.
    static std::shared_ptr<LayoutEngine> make();
};

}  // namespace velk::ui
