#include <velk/ui/ScrollView.hpp>

#include <gtest/gtest.h>

#include "platform/ui/GeometryPrinting.hpp"
#include "platform/ui/LayoutTestViews.hpp"
#include "support/MainLoopFixture.hpp"
#include <velk/ui/StackView.hpp>
#include <velk/ui/Window.hpp>
#include <velk/ui/layout/LayoutHelper.hpp>
#include <velk/ui/testing/Driver.hpp>

namespace velk::ui {
namespace {

using testing::CountingEngine;
using testing::SizedView;

class Recorder : public ScrollViewDelegate {
public:
    void scrollViewDidScroll(ScrollView& scroll) override { offsets.push_back(scroll.contentOffset().y); }
    void scrollViewWillBeginDragging(ScrollView&) override { ++began; }
    void scrollViewDidEndDragging(ScrollView&, bool) override { ++ended; }
    std::vector<double> offsets;
    int began = 0, ended = 0;
};

class ScrollViewTest : public velk::testing::MainLoopFixture {
protected:
    void SetUp() override {
        window->addSubview(scroll);
        // Content as tall as three blocks, pinned to the scroll view's edges and as wide as the scroll view.
        auto column = std::make_shared<StackView>();
        column->setAxis(LayoutAxis::vertical);
        column->setSpacing(10);
        for (double height : {300.0, 400.0, 280.0}) column->addArrangedSubview(std::make_shared<SizedView>(gfx::Size{50, height}));
        scroll->addSubview(column);
        LayoutHelper::pinEdgesToSuperview(*column, {20, 0, 30, 0});
        // The scroll view's own width: the common way to scroll in one direction only.
        column->widthAnchor().constraintEqualTo(scroll->widthAnchor())->setActive(true);
        content = column;
    }

    std::shared_ptr<Window> window = std::make_shared<Window>(gfx::Rect{0, 0, 390, 844});
    std::shared_ptr<ScrollView> scroll = std::make_shared<ScrollView>(gfx::Rect{0, 100, 390, 600});
    std::shared_ptr<View> content;
};

TEST_F(ScrollViewTest, ContentSizeComesFromContentPinnedToTheEdges) {
    window->layoutIfNeeded();
    EXPECT_EQ(scroll->contentSize(), (gfx::Size{390, 1050}));
    EXPECT_EQ(content->frame(), (gfx::Rect{0, 20, 390, 1000}));
    EXPECT_EQ(scroll->frame(), (gfx::Rect{0, 100, 390, 600}));  // the scroll view itself does not grow
    EXPECT_EQ(scroll->contentLayoutGuide().layoutFrame(), (gfx::Rect{0, 0, 390, 1050}));
}

TEST_F(ScrollViewTest, InsetsBoundTheOffsetAndTheOffsetMovesTheContent) {
    window->layoutIfNeeded();
    EXPECT_EQ(scroll->maximumContentOffset(), (gfx::Point{0, 450}));
    scroll->setContentInset({0, 0, 300, 0});
    scroll->setScrollIndicatorInsets({0, 0, 300, 0});
    EXPECT_EQ(scroll->maximumContentOffset(), (gfx::Point{0, 750}));
    EXPECT_EQ(scroll->minimumContentOffset(), (gfx::Point{0, 0}));
    EXPECT_EQ(scroll->scrollIndicatorInsets().bottom, 300);

    auto recorder = std::make_shared<Recorder>();
    scroll->setDelegate(recorder);
    scroll->setContentOffset({0, 120});
    EXPECT_EQ(content->convertToWindow({0, 0}), (gfx::Point{0, 0}));  // 100 + 20 - 120
    EXPECT_EQ(recorder->offsets, (std::vector<double>{120}));

    // Animated: the model value at once, the movement on screen over the duration.
    scroll->setContentOffset({0, 200}, true);
    EXPECT_EQ(scroll->contentOffset(), (gfx::Point{0, 200}));
    EXPECT_TRUE(scroll->hasAnimations());
    loop.clock().advance(1);
    EXPECT_FALSE(scroll->hasAnimations());
}

TEST_F(ScrollViewTest, DraggingScrollsWithinTheContentAndTellsTheDelegate) {
    window->makeKeyAndVisible();
    window->layoutIfNeeded();
    auto recorder = std::make_shared<Recorder>();
    scroll->setDelegate(recorder);
    ui::testing::Driver driver(window, loop.clock());
    driver.drag({200, 600}, {200, 300});
    EXPECT_EQ(scroll->contentOffset().y, 300);
    EXPECT_EQ(recorder->began, 1);
    EXPECT_EQ(recorder->ended, 1);
    // Past the end it stops at the largest offset.
    driver.drag({200, 650}, {200, 150});
    EXPECT_EQ(scroll->contentOffset().y, 450);
}

// A new offset leaves the constraints as solved, however much content there is, unless it moves something in
// the content that is placed by the window's safe area, which the content moves under.
TEST_F(ScrollViewTest, ScrollingSolvesConstraintsOnlyWhenItMovesContentFollowingTheSafeArea) {
    auto engine = std::make_shared<CountingEngine>();
    window->setLayoutEngine(engine);
    // Arranged within margins of its own, as forms are: they do not follow the safe area.
    auto column = std::static_pointer_cast<StackView>(content);
    column->setInsetsLayoutMarginsFromSafeArea(false);
    column->setLayoutMarginsRelativeArrangement(true);
    window->setSafeAreaInsets({47, 0, 34, 0});
    window->layoutIfNeeded();
    const int solved = engine->solves;
    scroll->setContentOffset({0, 120});
    window->layoutIfNeeded();
    EXPECT_EQ(engine->solves, solved);
    EXPECT_FALSE(scroll->needsLayout());
    EXPECT_EQ(content->frame(), (gfx::Rect{0, 20, 390, 1000}));
    EXPECT_EQ(content->convertToWindow({0, 0}), (gfx::Point{0, 0}));

    // A badge kept below the safe area's top edge, inside the content.
    window->setSafeAreaInsets({150, 0, 0, 0});
    auto badge = std::make_shared<View>();
    badge->setTranslatesAutoresizingMaskIntoConstraints(false);
    content->addSubview(badge);
    for (const auto& constraint : {badge->topAnchor().constraintEqualTo(content->safeAreaLayoutGuide().topAnchor()),
                                   badge->leadingAnchor().constraintEqualTo(content->leadingAnchor()),
                                   badge->widthAnchor().constraintEqualToConstant(10),
                                   badge->heightAnchor().constraintEqualToConstant(10)}) {
        constraint->setActive(true);
    }
    window->layoutIfNeeded();
    EXPECT_EQ(badge->convertToWindow({0, 0}).y, 150);
    scroll->setContentOffset({0, 20});
    window->layoutIfNeeded();
    EXPECT_EQ(badge->convertToWindow({0, 0}).y, 150);  // content top at 100: 50 below it
    EXPECT_EQ(badge->frame().y(), 50);
}

}  // namespace
}  // namespace velk::ui
