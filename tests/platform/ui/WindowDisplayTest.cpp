#include <gtest/gtest.h>

#include <velk/base/NotificationCenter.hpp>
#include <velk/base/RunLoop.hpp>
#include <velk/ui/Window.hpp>
#include <velk/ui/testing/Driver.hpp>
#include "support/MainLoopFixture.hpp"

using namespace velk;

namespace {

// A host with its own event loop redraws when the window says it may have changed, and not on idle turns.
class WindowDisplay : public velk::testing::MainLoopFixture {
protected:
    std::shared_ptr<ui::Window> window = std::make_shared<ui::Window>(gfx::Rect{0, 0, 390, 844});
    std::shared_ptr<ui::View> box = std::make_shared<ui::View>(gfx::Rect{100, 100, 100, 100});
    ui::testing::Driver driver{window, loop.clock()};
    base::RunLoop& main = base::RunLoop::main();
    int posts = 0;
    std::shared_ptr<base::NotificationCenter::Token> token = base::NotificationCenter::defaultCenter().addObserver(
        ui::Window::kNeedsDisplayNotification, [this](const base::Notification&) { ++posts; }, window);

    void SetUp() override {
        window->addSubview(box);
        window->makeKeyAndVisible();
        main.runOnce();
        ASSERT_EQ(posts, 1) << "a new window has never been drawn";
    }

    // Posts seen over one turn.
    int postsOverATurn() {
        const int before = posts;
        main.runOnce();
        return posts - before;
    }
};

TEST_F(WindowDisplay, IsAskedForAfterTurnsThatMayHaveChangedItOnceEach) {
    EXPECT_EQ(postsOverATurn(), 0);

    main.async([this] { box->setBackgroundColor(gfx::Color::whiteColor()); });
    main.async([this] { box->setAlpha(0.5); });
    EXPECT_EQ(postsOverATurn(), 1);
    EXPECT_EQ(postsOverATurn(), 0);

    box->setNeedsDisplay();
    EXPECT_EQ(postsOverATurn(), 1);

    main.asyncAfter(2, [] {});
    const int before = posts;
    loop.advance(2);
    EXPECT_EQ(posts - before, 1);  // the timer's turn
}

TEST_F(WindowDisplay, IsAskedForAfterATouch) {
    const int before = posts;
    driver.tap(*box);
    driver.runUntilIdle();
    EXPECT_GT(posts, before);
    EXPECT_EQ(postsOverATurn(), 0);
}

}  // namespace
