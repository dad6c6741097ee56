#include <gtest/gtest.h>

#include <velk/base/NotificationCenter.hpp>
#include <velk/base/RunLoop.hpp>
#include <velk/ui/ActivityIndicatorView.hpp>
#include <velk/ui/ScrollView.hpp>
#include <velk/ui/ShapeLayer.hpp>
#include <velk/ui/TextField.hpp>
#include <velk/ui/Window.hpp>
#include <velk/ui/testing/Driver.hpp>
#include "support/MainLoopFixture.hpp"

using namespace velk;

namespace {

// A host with its own event loop redraws when the window says it may have changed, and not on idle turns.
class WindowDisplay : public velk::testing::MainLoopFixture {
public:  // reached by the cases' set-up functions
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

TEST_F(WindowDisplay, IsAskedForAfterHostInputOutsideATurn) {
    auto field = std::make_shared<ui::TextField>(gfx::Rect{10, 300, 200, 30});
    window->addSubview(field);
    driver.tap(*field);
    postsOverATurn();
    window->insertText("a");
    EXPECT_EQ(postsOverATurn(), 1);
    window->pressKey(ui::Key::left);
    EXPECT_EQ(postsOverATurn(), 1);
    window->resize({400, 700});
    EXPECT_EQ(postsOverATurn(), 1);
    EXPECT_EQ(postsOverATurn(), 0);
}

// The README's GLib loop: a turn runs when the run loop wakes it (an idle source) or when the timer set after the
// last turn is due, and at no other time.
class WokenOrTimedHost {
public:
    explicit WokenOrTimedHost(base::ManualClock& clock) : clock_(clock) {
        base::RunLoop::main().setWakeUpHandler([this] {
            ++wakes;
            woken_ = true;
        });
    }
    ~WokenOrTimedHost() { base::RunLoop::main().setWakeUpHandler({}); }

    // The idle sources the wake-ups added, each a turn.
    void dispatchIdle() {
        while (std::exchange(woken_, false)) turn();
    }
    // Sleeps from timer to timer (the clock moves to each and its turn runs) until none is set, at most ten
    // seconds of frames; the timers that fired.
    int settle() {
        int fired = 0;
        for (; timer_ && fired < 600; ++fired) {
            clock_.set(*std::exchange(timer_, std::nullopt));
            turn();
            dispatchIdle();
        }
        EXPECT_FALSE(timer_) << "the window never came to rest";
        return fired;
    }

    int wakes = 0;

private:
    void turn() {
        base::RunLoop& main = base::RunLoop::main();
        main.runOnce();
        const auto wait = main.timeUntilNextWork();
        timer_ = wait ? std::optional(clock_.now() + *wait) : std::nullopt;
    }

    base::ManualClock& clock_;
    bool woken_ = true;  // the turn the host's main adds itself
    std::optional<double> timer_;
};

// Input the host hands over between turns wakes the loop once, and the turn it gets asks for a redraw; changes
// made inside a turn, animation frames included, wake nothing.
TEST_F(WindowDisplay, HostInputWakesALoopThatTurnsOnlyWhenWokenOrTimed) {
    auto field = std::make_shared<ui::TextField>(gfx::Rect{10, 300, 200, 30});
    auto scroll = std::make_shared<ui::ScrollView>(gfx::Rect{0, 400, 390, 200});
    scroll->setContentSize({390, 2000});
    window->addSubview(field);
    window->addSubview(scroll);
    window->setHasPhysicalKeyboard(true);
    driver.tap(*field);
    driver.runUntilIdle();
    WokenOrTimedHost host(loop.clock());
    host.dispatchIdle();
    host.settle();

    struct Case {
        const char* name;
        std::function<bool()> input;
        std::function<bool()> changed;
    };
    const Case cases[] = {
        {"typing", [&] { return window->insertText("héllo"); }, [&] { return field->text() == "héllo"; }},
        {"a key", [&] { return window->pressKey(ui::Key::deleteBackward); }, [&] { return field->text() == "héll"; }},
        {"the wheel", [&] { return window->scroll({100, 500}, 0, 40); }, [&] { return scroll->contentOffset().y == 40; }},
        {"a burst of keys", [&] {
             return window->insertText("a") && window->pressKey(ui::Key::left) && window->scroll({100, 500}, 0, 40);
         }, [&] { return field->text() == "hélla" && scroll->contentOffset().y == 80; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int wakes = host.wakes, before = posts;
        ASSERT_TRUE(c.input());
        EXPECT_TRUE(c.changed());
        EXPECT_EQ(host.wakes - wakes, 1);
        host.dispatchIdle();
        EXPECT_EQ(posts - before, 1) << "the change is drawn";
        host.settle();
    }

    // Work and animation frames run in turns the host already makes: one wake for the post, none for the frames.
    const int wakes = host.wakes, before = posts;
    main.async([&] { ui::View::animate(0.25, [&] { box->setCenter({200, 200}); }); });
    host.dispatchIdle();
    const int timers = host.settle();
    EXPECT_EQ(host.wakes - wakes, 1);
    EXPECT_GE(timers, 15);
    EXPECT_EQ(posts - before, timers + 1);
}

// Whatever moves with the clock: the host hears of every frame while it moves, then once more, then nothing.
TEST_F(WindowDisplay, AnimationsAskForAFrameEachSixtiethOfASecondUntilTheyEnd) {
    constexpr double kDuration = 0.5;
    struct Case {
        const char* name;
        std::function<void(WindowDisplay&)> start;
        std::function<void(WindowDisplay&)> stop;  // none: ends by itself after kDuration
    };
    const Case cases[] = {
        {"view animation", [](WindowDisplay& t) { ui::View::animate(kDuration, [&] { t.box->setCenter({300, 600}); }); }, {}},
        {"layer stroke",
         [](WindowDisplay& t) {
             auto ring = std::make_shared<ui::ShapeLayer>();
             t.box->layer().addSublayer(ring);
             ring->animateStrokeEnd(1, kDuration);
         },
         {}},
        {"spinner",
         [](WindowDisplay& t) {
             auto spinner = std::make_shared<ui::ActivityIndicatorView>();
             spinner->setTag(7);
             t.box->addSubview(spinner);
             spinner->startAnimating();
         },
         [](WindowDisplay& t) { static_cast<ui::ActivityIndicatorView&>(*t.box->viewWithTag(7)).stopAnimating(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        main.async([&] { c.start(*this); });
        EXPECT_EQ(postsOverATurn(), 1);
        ASSERT_TRUE(main.timeUntilNextWork());
        EXPECT_NEAR(*main.timeUntilNextWork(), base::RunLoop::kFrameInterval, 1e-9);

        // Turns between frames (pointer motion, say) draw nothing new.
        EXPECT_EQ(postsOverATurn(), 0);
        int frames = 0;
        for (int i = 0; i < 10; ++i) {
            const int before = posts;
            loop.advance(base::RunLoop::kFrameInterval);
            frames += posts - before;
        }
        EXPECT_EQ(frames, 10);

        if (c.stop) main.async([&] { c.stop(*this); });
        const int before = posts;
        loop.advance(kDuration);
        EXPECT_GE(posts - before, 1) << "the last frame";
        EXPECT_FALSE(main.timeUntilNextWork());
        EXPECT_FALSE(window->isAnimating());
        EXPECT_EQ(postsOverATurn(), 0);
        box->removeAllAnimations();
        for (const auto& sub : std::vector(box->subviews())) sub->removeFromSuperview();
    }
}

TEST_F(WindowDisplay, AnimationsOutOfSightAskForNoFrames) {
    box->setHidden(true);
    main.async([this] { ui::View::animate(1, [this] { box->setAlpha(0.2); }); });
    postsOverATurn();
    EXPECT_FALSE(main.timeUntilNextWork());
}

}  // namespace
