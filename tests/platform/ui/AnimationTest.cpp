#include <gtest/gtest.h>

#include "support/MainLoopFixture.hpp"
#include <velk/ui/View.hpp>

using namespace velk;

namespace {

using AnimationTest = velk::testing::MainLoopFixture;

TEST_F(AnimationTest, ModelChangesAtOncePresentationFollowsTheClockCompletionAfterDuration) {
    auto view = std::make_shared<ui::View>(gfx::Rect{0, 844, 390, 844});
    std::vector<bool> completions;
    ui::View::animate(0.4, 0.1, ui::AnimationCurve::linear, [&] {
        view->setFrame({0, 0, 390, 844});
        view->setAlpha(0.5);
    }, [&](bool finished) { completions.push_back(finished); });

    EXPECT_EQ(view->frame().y(), 0);  // the model value is the new one at once
    EXPECT_EQ(view->alpha(), 0.5);
    EXPECT_EQ(view->presentationState().center.y, 844 + 422);  // still at the start during the delay
    loop.advance(0.3);  // halfway through the 0.4 s
    EXPECT_NEAR(view->presentationState().center.y, 422 + 422, 1e-9);
    EXPECT_NEAR(view->presentationState().alpha, 0.75, 1e-9);
    EXPECT_TRUE(completions.empty());
    loop.advance(0.2);
    EXPECT_EQ(completions, std::vector<bool>{true});
    EXPECT_FALSE(view->hasAnimations());
    EXPECT_EQ(view->presentationState().center.y, 422);
}

TEST_F(AnimationTest, ChangesOutsideABlockOrWithoutDurationDoNotAnimate) {
    auto view = std::make_shared<ui::View>(gfx::Rect{0, 0, 10, 10});
    bool done = false;
    ui::View::animate(0, [&] { view->setAlpha(0); }, [&](bool) { done = true; });
    view->setCenter({100, 100});
    EXPECT_FALSE(view->hasAnimations());
    EXPECT_FALSE(done);  // the completion still waits for the run loop
    loop.advance(0);
    EXPECT_TRUE(done);
    // A rotation animates as a rotation: halfway through a quarter turn is an eighth turn, not a squashed matrix.
    ui::View::animate(1, 0, ui::AnimationCurve::linear, [&] { view->setTransform(gfx::AffineTransform::rotation(1.0)); });
    loop.advance(0.5);
    gfx::AffineTransform mid = view->presentationState().transform;
    EXPECT_NEAR(mid.a, std::cos(0.5), 1e-9);
    EXPECT_NEAR(mid.b, std::sin(0.5), 1e-9);
}

}  // namespace
