/*
 * Tests the main run loop through a fixture whose loop.advance moves a fake clock and runs
 * whatever falls due on the way. The cases cover immediate async work in first-in first-out order,
 * with work posted during a turn held for the next turn. They also cover timed work ordered by
 * deadline and then by submission, cancellation and reset, and observers that run after each turn.
 * Finally they cover cross-thread posting and stopping, and a wake-up handler through which a host
 * loop learns how long it may sleep.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <velk/base/RunLoop.hpp>
#include "support/MainLoopFixture.hpp"

namespace velk::base {
namespace {

class RunLoopTest : public testing::MainLoopFixture {
protected:
    RunLoop& main = RunLoop::main();
    std::vector<std::string> log;

    RunLoop::Task record(std::string name) {
        return [this, name] { log.push_back(name + "@" + std::to_string(main.clock().now())); };
    }
};

TEST_F(RunLoopTest, AsyncIsDeferredAndFirstInFirstOut) {
    main.async([this] {
        log.push_back("a");
        main.async([this] { log.push_back("nested"); });
        log.push_back("a-end");
    });
    main.async([this] { log.push_back("b"); });
    EXPECT_TRUE(log.empty());

    // Returns true because the turn had work; only the two tasks queued before it run in this
    // turn.
    EXPECT_TRUE(main.runOnce());
    // Work posted while a turn runs waits for the next turn.
    EXPECT_EQ(log, (std::vector<std::string>{"a", "a-end", "b"}));
    main.runUntilIdle();
    EXPECT_EQ(log.back(), "nested");
    // Nothing is left, so runOnce reports that no turn ran.
    EXPECT_FALSE(main.runOnce());
}

TEST_F(RunLoopTest, DeadlinesRunInOrderOfTimeThenSubmission) {
    main.asyncAfter(2.0, record("a"));
    main.asyncAfter(1.0, record("b"));
    // b and c share the same deadline, so submission order decides and b runs first.
    main.asyncAfter(1.0, record("c"));
    main.asyncAfter(0.5, record("d"));
    const auto cancelled = main.asyncAfter(1.0, record("cancelled"));
    // Cancel takes the handle that asyncAfter returned, so the cancelled task must never log.
    main.cancel(cancelled);

    loop.advance(0.4);
    EXPECT_TRUE(log.empty());
    // The clock now totals 0.5, which reaches only d's deadline.
    loop.advance(0.1);
    EXPECT_EQ(log, (std::vector<std::string>{"d@0.500000"}));
    loop.advance(10);
    EXPECT_EQ(log, (std::vector<std::string>{"d@0.500000", "b@1.000000", "c@1.000000", "a@2.000000"}));
    // Advance adds to the clock: 0.4 + 0.1 + 10 gives 10.5.
    EXPECT_EQ(loop.clock().now(), 10.5);
}

TEST_F(RunLoopTest, AdvanceRunsWorkQueuedOnTheWayAtTheTimeItWasDue) {
    // Runs at 1.0 and queues one immediate task and one due at 1.5. The log shows the immediate
    // task ran at 1.0 and the chained one at 1.5, after "later" at 1.2.
    main.asyncAfter(1.0, [this] {
        main.async(record("async-from-timed"));
        main.asyncAfter(0.5, record("chained"));
    });
    main.asyncAfter(1.2, record("later"));
    loop.advance(2.0);
    EXPECT_EQ(log, (std::vector<std::string>{"async-from-timed@1.000000", "later@1.200000", "chained@1.500000"}));
}

TEST_F(RunLoopTest, RunUntilIdleLeavesFutureDeadlinesPending) {
    main.asyncAfter(0, record("now"));
    main.asyncAfter(5, record("future"));
    // Only the zero-delay task is due at time 0, and runUntilIdle does not move the clock forward
    // to the one due at 5.
    main.runUntilIdle();
    EXPECT_EQ(log, (std::vector<std::string>{"now@0.000000"}));
    EXPECT_EQ(main.nextDeadline(), 5.0);
}

TEST_F(RunLoopTest, ResetDropsPendingWork) {
    main.async(record("queued"));
    main.asyncAfter(1, record("timed"));
    main.reset();
    EXPECT_EQ(main.nextDeadline(), std::nullopt);
    loop.advance(2);
    EXPECT_TRUE(log.empty());
}

TEST_F(RunLoopTest, TurnObserversRunAfterEveryTurnUntilTheirTokenGoes) {
    int first = 0;
    int second = 0;
    std::shared_ptr<RunLoop::TurnObserver> secondToken;
    auto firstToken = main.addTurnObserver([&] {
        ++first;
        if (first == 2) secondToken.reset();  // dropped by an earlier observer in the same turn
    });
    secondToken = main.addTurnObserver([&] { ++second; });

    main.runOnce();
    EXPECT_EQ(first, 1);
    EXPECT_EQ(second, 1);
    main.async([&] { EXPECT_EQ(first, 1); });  // observers come after the turn's work
    main.runOnce();
    EXPECT_EQ(first, 2);
    EXPECT_EQ(second, 1);
    firstToken.reset();
    main.runOnce();
    EXPECT_EQ(first, 2);
}

TEST_F(RunLoopTest, PostingFromAnotherThreadWakesAWaitingLoop) {
    std::atomic<bool> delivered = false;
    std::thread poster;
    // The poster starts from inside the loop, so its post usually lands while runUntil is waiting.
    main.async([&] {
        poster = std::thread([&] {
            RunLoop::main().async([&] { delivered = RunLoop::main().isMainThread(); });
        });
    });
    // Returns true as soon as the predicate holds, well within the 60 allowed.
    EXPECT_TRUE(main.runUntil([&] { return delivered.load(); }, 60));
    poster.join();
    // A zero timeout with a predicate that never holds returns false without blocking.
    EXPECT_FALSE(main.runUntil([] { return false; }, 0));
}

TEST_F(RunLoopTest, AHostsOwnLoopIsWokenOnThePostingThreadAndToldHowLongItMaySleep) {
    std::vector<std::thread::id> wokenOn;
    std::vector<std::optional<double>> sleepWhenWoken;
    // The handler may ask the loop about its work: it is called outside the loop's lock.
    main.setWakeUpHandler([&] {
        wokenOn.push_back(std::this_thread::get_id());
        sleepWhenWoken.push_back(main.timeUntilNextWork());
    });
    EXPECT_EQ(main.timeUntilNextWork(), std::nullopt);  // nothing pending: sleep until woken

    std::thread poster([] { RunLoop::main().async([] {}); });
    const std::thread::id posterId = poster.get_id();
    poster.join();
    // The handler ran once, on the poster's thread. timeUntilNextWork already read 0 there,
    // because the task was queued before the wake.
    EXPECT_EQ(wokenOn, std::vector<std::thread::id>{posterId});
    EXPECT_EQ(sleepWhenWoken.back(), 0.0);
    main.runOnce();

    main.asyncAfter(1.5, record("timed"));
    // Queuing timed work also wakes the host, making two wakes.
    EXPECT_EQ(wokenOn.size(), 2u);
    EXPECT_EQ(main.timeUntilNextWork(), 1.5);
    loop.clock().set(0.5);  // time moves without running anything
    // The wait is the deadline minus now: 1.5 - 0.5 = 1.0. Once the deadline has passed, the wait
    // reads 0.
    EXPECT_EQ(main.timeUntilNextWork(), 1.0);
    loop.clock().set(5);
    EXPECT_EQ(main.timeUntilNextWork(), 0.0);  // overdue

    main.reset();  // drops the handler with the rest
    main.async([] {});
    EXPECT_EQ(wokenOn.size(), 2u);
}

TEST_F(RunLoopTest, ATurnRequestedBetweenTurnsWakesTheHostOnceAndOneInsideATurnNothing) {
    int wakes = 0;
    main.setWakeUpHandler([&] { ++wakes; });
    // A second request before the turn has run adds no further wake.
    main.requestTurn();
    main.requestTurn();
    EXPECT_EQ(wakes, 1);
    EXPECT_EQ(main.timeUntilNextWork(), 0.0);
    main.runOnce(60);  // does not wait: the turn is due
    EXPECT_EQ(main.timeUntilNextWork(), std::nullopt);

    main.async([&] { main.requestTurn(); });  // the turn's end lays out and draws anyway
    main.runOnce();
    // The async post caused the second wake; the request made inside the turn caused none and
    // leaves no turn pending.
    EXPECT_EQ(wakes, 2);
    EXPECT_EQ(main.timeUntilNextWork(), std::nullopt);

    // This request comes between turns again, so it wakes the host a third time.
    main.requestTurn();
    EXPECT_EQ(wakes, 3);
}

TEST_F(RunLoopTest, RunReturnsAfterStopFromAnyThread) {
    main.async([this] { main.stop(); });
    main.run();

    std::thread stopper;
    // The stopper thread starts from inside run, so stop arrives from another thread while the
    // loop is running.
    main.async([&] { stopper = std::thread([this] { main.stop(); }); });
    main.run();
    stopper.join();
    SUCCEED();
}

TEST_F(RunLoopTest, KnowsItsThread) {
    EXPECT_TRUE(main.isMainThread());
    bool elsewhere = true;
    std::thread([&] { elsewhere = RunLoop::main().isMainThread(); }).join();
    EXPECT_FALSE(elsewhere);
}

}  // namespace
}  // namespace velk::base
