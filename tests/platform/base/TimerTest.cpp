/*
 * Tests timers scheduled on the main loop and driven by the fixture's fake clock. It covers
 * one-shot and repeating forms, invalidation from outside or from inside the block, firing by
 * hand, and a target form that performs a named action on an object it holds weakly. The loop
 * holds each scheduled timer, so a timer is freed only once it is invalidated or finds its target
 * gone.
 */
#include <gtest/gtest.h>

#include <vector>

#include <velk/base/RunLoop.hpp>
#include <velk/base/Timer.hpp>
#include "support/MainLoopFixture.hpp"

namespace velk::base {
namespace {

class TimerTest : public testing::MainLoopFixture {
protected:
    std::vector<double> firings;
    Timer::Block record() {
        return [this](Timer&) { firings.push_back(RunLoop::main().clock().now()); };
    }
};

TEST_F(TimerTest, OneShotFiresOnceThenIsInvalid) {
    auto timer = Timer::scheduled(1.5, false, record());
    loop.advance(1.4);
    EXPECT_TRUE(firings.empty());
    EXPECT_TRUE(timer->isValid());
    loop.advance(5);
    // The timer fires at its deadline of 1.5, not at 6.4, the time the clock was advanced to.
    EXPECT_EQ(firings, std::vector<double>{1.5});
    EXPECT_FALSE(timer->isValid());
}

TEST_F(TimerTest, RepeatingFiresOncePerIntervalCrossed) {
    auto timer = Timer::scheduled(0.5, true, record());
    loop.advance(2.2);
    // Advancing to 2.2 crosses 0.5, 1.0, 1.5 and 2.0 once each; the next deadline, 2.5, is still
    // ahead.
    EXPECT_EQ(firings, (std::vector<double>{0.5, 1.0, 1.5, 2.0}));
    timer->invalidate();
    loop.advance(5);
    EXPECT_EQ(firings.size(), 4u);
}

TEST_F(TimerTest, InvalidatingFromItsBlockStopsItAndTheLoopLetsGo) {
    int count = 0;
    std::weak_ptr<Timer> weak = Timer::scheduled(1, true, [&](Timer& timer) {
        if (++count == 3) timer.invalidate();
    });
    EXPECT_FALSE(weak.expired());  // the loop holds a scheduled timer
    loop.advance(10);
    EXPECT_EQ(count, 3);
    // After the third call invalidates it, the loop lets go, and with no other owner the timer is
    // freed.
    EXPECT_TRUE(weak.expired());
}

TEST_F(TimerTest, FireRunsNowAndRestartsARepeatingInterval) {
    auto timer = Timer::scheduled(1, true, record());
    loop.advance(0.25);
    timer->fire();
    // Firing at 0.25 moves the next deadline to 1.25, and advancing 1.0 from 0.25 reaches exactly
    // that time.
    loop.advance(1.0);
    EXPECT_EQ(firings, (std::vector<double>{0.25, 1.25}));

    timer->invalidate();

    auto oneShot = Timer::scheduled(1, false, record());
    oneShot->fire();
    EXPECT_FALSE(oneShot->isValid());
    loop.advance(2);
    EXPECT_EQ(firings, (std::vector<double>{0.25, 1.25, 1.25}));  // fired by hand, not again when due
}

class Ticker : public Object {
public:
    Ticker() {
        // Binds the name "tick" to a callback, which respondsTo and perform then look up by name.
        registerAction("tick", [this](const std::shared_ptr<Object>&) { ++ticks; });
    }
    int ticks = 0;
};

TEST_F(TimerTest, TargetFormCallsTheSelectorAndHoldsTheTargetWeakly) {
    auto ticker = std::make_shared<Ticker>();
    EXPECT_TRUE(ticker->respondsTo("tick"));
    EXPECT_FALSE(ticker->perform("missing"));

    std::weak_ptr<Timer> timer = Timer::scheduled(1, ticker, "tick", true);
    loop.advance(2);
    // An interval of 1 over 2 time units gives ticks at 1 and 2.
    EXPECT_EQ(ticker->ticks, 2);

    std::weak_ptr<Ticker> weakTicker = ticker;
    ticker.reset();
    EXPECT_TRUE(weakTicker.expired());
    loop.advance(1);  // finds its target gone and stops
    EXPECT_TRUE(timer.expired());
}

}  // namespace
}  // namespace velk::base
