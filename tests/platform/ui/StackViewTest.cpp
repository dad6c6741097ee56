/*
 * Lays out StackView instances in a 390 by 844 window and checks the resulting frames for spacing,
 * hidden views, cross-axis alignment, equal distribution, margins and size-to-fit. Each test
 * builds a stack with makeStack, adds SizedViews of known sizes as arranged subviews, calls
 * layoutIfNeeded on the window and compares frames worked out by hand.
 */
#include <velk/ui/StackView.hpp>

#include <gtest/gtest.h>

#include "platform/ui/GeometryPrinting.hpp"
#include "platform/ui/LayoutTestViews.hpp"
#include "support/MainLoopFixture.hpp"
#include <velk/ui/Window.hpp>
#include <velk/ui/layout/LayoutHelper.hpp>

namespace velk::ui {
namespace {

using testing::SizedView;

class StackViewTest : public velk::testing::MainLoopFixture {
protected:
    // A stack at (0, 0) in the window; its width pinned when given, its height from its content.
    std::shared_ptr<StackView> makeStack(LayoutAxis axis, std::optional<double> width = 300) {
        auto stack = std::make_shared<StackView>();
        stack->setAxis(axis);
        window->addSubview(stack);
        // The bottom edge is left unpinned so the content sets the height; pins.back() is the
        // trailing pin, which is turned off so setWidth can decide the width; with no width given,
        // the trailing pin stays and the stack spans the window.
        auto pins = LayoutHelper::pinEdgesToSuperview(*stack, {}, LayoutHelper::Edge::bottom);
        if (width) {
            pins.back()->setActive(false);  // the trailing edge: the width decides instead
            LayoutHelper::setWidth(*stack, *width);
        }
        return stack;
    }

    std::shared_ptr<Window> window = std::make_shared<Window>(gfx::Rect{0, 0, 390, 844});
};

TEST_F(StackViewTest, VerticalStackChainsItsViewsAndHiddenOnesCollapseWithTheirSpacing) {
    auto stack = makeStack(LayoutAxis::vertical);
    stack->setSpacing(10);
    auto a = std::make_shared<SizedView>(gfx::Size{100, 20});
    auto b = std::make_shared<SizedView>(gfx::Size{50, 30});
    auto c = std::make_shared<SizedView>(gfx::Size{80, 40});
    for (auto& view : {a, b, c}) stack->addArrangedSubview(view);
    window->layoutIfNeeded();
    // With spacing 10, a sits at 0, b at 20 + 10 = 30 and c at 30 + 30 + 10 = 70, and the stack is
    // 20 + 10 + 30 + 10 + 40 = 110 high; every width is the stack's 300.
    EXPECT_EQ(a->frame(), (gfx::Rect{0, 0, 300, 20}));
    EXPECT_EQ(b->frame(), (gfx::Rect{0, 30, 300, 30}));
    EXPECT_EQ(c->frame(), (gfx::Rect{0, 70, 300, 40}));
    EXPECT_EQ(stack->frame().height(), 110);

    b->setHidden(true);
    window->layoutIfNeeded();
    // b and the spacing after it drop out: c is at 20 + 10 = 30 and the height is 20 + 10 + 40 =
    // 70.
    EXPECT_EQ(c->frame().y(), 30);
    EXPECT_EQ(stack->frame().height(), 70);

    b->setHidden(false);
    a->setHidden(true);
    window->layoutIfNeeded();
    // Now a and its spacing drop out: 30 + 10 + 40 = 80.
    EXPECT_EQ(b->frame().y(), 0);
    EXPECT_EQ(stack->frame().height(), 80);
}

TEST_F(StackViewTest, CrossAxisAlignments) {
    struct Case {
        StackView::Alignment alignment;
        gfx::Rect expected;
    };
    // A 100-wide child in a 300-wide stack: centred x = (300 - 100) / 2 = 100, trailing x = 300 -
    // 100 = 200.
    const Case cases[] = {
        {StackView::Alignment::fill, {0, 0, 300, 20}},
        {StackView::Alignment::leading, {0, 0, 100, 20}},
        {StackView::Alignment::center, {100, 0, 100, 20}},
        {StackView::Alignment::trailing, {200, 0, 100, 20}},
    };
    for (const Case& item : cases) {
        auto stack = makeStack(LayoutAxis::vertical);
        stack->setAlignment(item.alignment);
        auto child = std::make_shared<SizedView>(gfx::Size{100, 20});
        stack->addArrangedSubview(child);
        window->layoutIfNeeded();
        EXPECT_EQ(child->frame(), item.expected) << static_cast<int>(item.alignment);
        // Removed so the next case's stack is laid out without the earlier ones.
        stack->removeFromSuperview();
    }

    // A horizontal stack aligns on its height: top, centre, bottom.
    auto row = makeStack(LayoutAxis::horizontal);
    row->setAlignment(StackView::Alignment::bottom);
    auto tall = std::make_shared<SizedView>(gfx::Size{50, 60});
    auto small = std::make_shared<SizedView>(gfx::Size{50, 20});
    row->addArrangedSubview(tall);
    row->addArrangedSubview(small);
    window->layoutIfNeeded();
    EXPECT_EQ(row->frame().height(), 60);  // as tall as its tallest view
    // Bottom alignment in a row 60 high puts the 20-high view at 60 - 20 = 40.
    EXPECT_EQ(small->frame().y(), 40);
}

TEST_F(StackViewTest, FillEquallyInsertRemoveAndMargins) {
    auto row = makeStack(LayoutAxis::horizontal, 310);
    row->setDistribution(StackView::Distribution::fillEqually);
    row->setSpacing(5);
    auto a = std::make_shared<SizedView>(gfx::Size{10, 20});
    auto b = std::make_shared<SizedView>(gfx::Size{40, 20});
    auto c = std::make_shared<SizedView>(gfx::Size{90, 20});
    row->addArrangedSubview(a);
    row->addArrangedSubview(c);
    row->insertArrangedSubview(b, 1);
    window->layoutIfNeeded();
    // 310 minus two gaps of 5 leaves 300, so each view is 100 wide, at x 0, 105 and 210; the
    // insert at index 1 placed b between a and c.
    EXPECT_EQ(a->frame(), (gfx::Rect{0, 0, 100, 20}));
    EXPECT_EQ(b->frame(), (gfx::Rect{105, 0, 100, 20}));
    EXPECT_EQ(c->frame(), (gfx::Rect{210, 0, 100, 20}));

    row->removeArrangedSubview(b.get());
    // b stays a subview of row, although it is no longer arranged.
    EXPECT_EQ(b->superviewPtr(), row.get());
    EXPECT_EQ(row->arrangedSubviews().size(), 2u);
    row->setLayoutMargins({4, 10, 6, 15});
    row->setLayoutMarginsRelativeArrangement(true);
    window->layoutIfNeeded();
    // The margins act as top 4, left 10, bottom 6, right 15: 310 - 10 - 15 - 5 = 280, so each view
    // is 140 wide, at x 10 and 10 + 140 + 5 = 155, and the height is 4 + 20 + 6 = 30.
    EXPECT_EQ(a->frame(), (gfx::Rect{10, 4, 140, 20}));
    EXPECT_EQ(c->frame(), (gfx::Rect{155, 4, 140, 20}));
    EXPECT_EQ(row->frame().height(), 30);
}

TEST_F(StackViewTest, SizedToFitItHugsItsArrangedViews) {
    auto column = std::make_shared<StackView>();
    column->setAxis(LayoutAxis::vertical);
    column->setSpacing(1);
    column->setAlignment(StackView::Alignment::leading);
    column->addArrangedSubview(std::make_shared<SizedView>(gfx::Size{120, 20}));
    column->addArrangedSubview(std::make_shared<SizedView>(gfx::Size{80, 18}));
    column->sizeToFit();
    // With leading alignment the width is the widest view, 120, and the height is 20 + 1 + 18 =
    // 39.
    EXPECT_EQ(column->frame().size, (gfx::Size{120, 39}));
}

}  // namespace
}  // namespace velk::ui
