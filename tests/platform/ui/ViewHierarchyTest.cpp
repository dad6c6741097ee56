/*
 * Checks the view tree: subview order under add, insert, re-add and removal, reparenting, and the
 * refusal to adopt an ancestor. It also covers tag lookup across a subtree and the hooks a view
 * receives when it enters or leaves a window, is laid out, or gains and loses first-responder
 * status. The layout test installs a recording engine so the order of solve and layoutSubviews
 * within a run-loop turn can be seen.
 */
#include <gtest/gtest.h>

#include <velk/base/RunLoop.hpp>
#include "support/MainLoopFixture.hpp"
#include <velk/ui/Button.hpp>
#include <velk/ui/LayoutEngine.hpp>
#include <velk/ui/Window.hpp>

using namespace velk;
using gfx::Rect;

namespace {

class ViewHierarchy : public velk::testing::MainLoopFixture {
protected:
    std::shared_ptr<ui::Window> window = std::make_shared<ui::Window>(Rect{0, 0, 390, 844});
    // Each view is 10 x 10 at the origin, told apart only by its tag.
    std::shared_ptr<ui::View> make(int tag) {
        auto v = std::make_shared<ui::View>(Rect{0, 0, 10, 10});
        v->setTag(tag);
        return v;
    }
    // Lists the tags of direct subviews in subviews() order, which runs from back to front, since
    // re-adding moves a view to the end.
    std::vector<int> tags(const ui::View& v) {
        std::vector<int> out;
        for (const auto& s : v.subviews()) out.push_back(s->tag());
        return out;
    }
};

TEST_F(ViewHierarchy, OrderFollowsAddInsertAndReAdd) {
    auto a = make(1), b = make(2), c = make(3);
    window->addSubview(a);
    window->addSubview(b);
    window->addSubview(c);
    window->addSubview(a);  // re-adding brings to the front
    EXPECT_EQ(tags(*window), (std::vector<int>{2, 3, 1}));
    window->insertSubview(a, 0);
    EXPECT_EQ(tags(*window), (std::vector<int>{1, 2, 3}));
    // insertSubviewAbove places 4 right after a, and insertSubviewBelow places 5 right before c.
    window->insertSubviewAbove(make(4), a.get());
    window->insertSubviewBelow(make(5), c.get());
    EXPECT_EQ(tags(*window), (std::vector<int>{1, 4, 2, 5, 3}));
    b->removeFromSuperview();
    EXPECT_EQ(tags(*window), (std::vector<int>{1, 4, 5, 3}));
    EXPECT_EQ(b->superview(), nullptr);
    EXPECT_EQ(b->window(), nullptr);
    // Moving a view to another parent takes it out of the first.
    a->addSubview(c);
    EXPECT_EQ(tags(*window), (std::vector<int>{1, 4, 5}));
    EXPECT_EQ(c->superview(), a);
    EXPECT_EQ(c->window(), window);
    // A view cannot hold its own ancestor.
    c->addSubview(a);
    // Since c already sits under a, adopting a would make a cycle; the call is refused and a stays
    // under window.
    EXPECT_EQ(a->superview(), window);
}

// viewWithTag searches the whole subtree, self included; a scan of direct subviews finds only children.
TEST_F(ViewHierarchy, TagSearchCoversTheSubtreeUnlikeADirectScan) {
    auto container = make(7);
    auto nestedButton = std::make_shared<ui::Button>();
    nestedButton->setTag(100123);
    container->addSubview(nestedButton);
    window->addSubview(container);
    auto directScan = [&](int tag) {
        for (const auto& s : window->subviews())
            if (s->tag() == tag) return s;
        return std::shared_ptr<ui::View>();
    };
    EXPECT_EQ(window->viewWithTag(100123), nestedButton);
    EXPECT_EQ(directScan(100123), nullptr);
    EXPECT_EQ(container->viewWithTag(7), container);
    EXPECT_EQ(window->viewWithTag(42), nullptr);
    // The first match in depth-first order wins.
    auto later = make(100123);
    window->addSubview(later);
    EXPECT_EQ(window->viewWithTag(100123), nestedButton);
}

class RecordingView : public ui::View {
public:
    using View::View;
    // Starts null and each hook writes through it, so it must be set before the view joins a
    // window or is laid out.
    std::vector<std::string>* log = nullptr;
    void didMoveToWindow() override { log->push_back(std::string("window:") + (window() ? "in" : "out")); }
    void layoutSubviews() override { log->push_back("layout"); }
    // Opts this view in to becoming first responder.
    bool canBecomeFirstResponder() const override { return true; }
    void didResignFirstResponder() override { log->push_back("resigned"); }
};

class RecordingEngine : public ui::LayoutEngine {
public:
    std::vector<std::string>* log = nullptr;
    void solve(ui::View&) override { log->push_back("solve"); }
};

TEST_F(ViewHierarchy, HooksLayoutPassAndFirstResponder) {
    std::vector<std::string> log;
    auto engine = std::make_shared<RecordingEngine>();
    engine->log = &log;
    // Install the recording engine and run the pending layout now, then clear the log so later
    // checks see only new passes.
    window->setLayoutEngine(engine);
    window->layoutIfNeeded();
    log.clear();

    auto parent = make(1);
    auto view = std::make_shared<RecordingView>(Rect{0, 0, 50, 50});
    view->log = &log;
    parent->addSubview(view);
    // The parent is not yet in a window, so no window hook fires.
    EXPECT_TRUE(log.empty());
    window->addSubview(parent);
    // Attaching the parent is enough for its descendant to hear that it entered the window.
    EXPECT_EQ(log, (std::vector<std::string>{"window:in"}));

    // The pass runs at the end of the run-loop turn: the engine first, then layoutSubviews.
    log.clear();
    base::RunLoop::main().runOnce();
    EXPECT_EQ(log, (std::vector<std::string>{"solve", "layout"}));
    log.clear();
    base::RunLoop::main().runOnce();
    // Nothing changed since the last pass, so this turn lays nothing out.
    EXPECT_TRUE(log.empty());
    view->setFrame({0, 0, 60, 60});  // a new size needs a new layout
    // layoutIfNeeded runs the pending pass at once, without waiting for a turn.
    window->layoutIfNeeded();
    EXPECT_EQ(log, (std::vector<std::string>{"solve", "layout"}));

    log.clear();
    EXPECT_TRUE(view->becomeFirstResponder());
    EXPECT_EQ(window->firstResponder(), view);
    EXPECT_FALSE(parent->becomeFirstResponder());  // plain views decline
    EXPECT_TRUE(window->endEditing(false));
    EXPECT_EQ(window->firstResponder(), nullptr);
    EXPECT_TRUE(view->becomeFirstResponder());
    parent->removeFromSuperview();  // leaving the window resigns
    EXPECT_EQ(window->firstResponder(), nullptr);
    // One resign comes from endEditing and one from the removal, and the second resign comes
    // before didMoveToWindow reports the view out.
    EXPECT_EQ(log, (std::vector<std::string>{"resigned", "resigned", "window:out"}));
}

}  // namespace
