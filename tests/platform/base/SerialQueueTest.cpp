#include <gtest/gtest.h>

#include <future>
#include <memory>
#include <vector>

#include <velk/base/SerialQueue.hpp>

namespace velk::base {
namespace {

TEST(SerialQueue, RunsTasksInOrderOnItsOwnThread) {
    SerialQueue queue("test.serial");
    EXPECT_EQ(queue.name(), "test.serial");
    EXPECT_FALSE(queue.isCurrent());
    std::vector<int> order;
    bool onQueue = true;
    for (int i = 0; i < 50; ++i) {
        queue.async([&, i] {
            order.push_back(i);
            onQueue = onQueue && queue.isCurrent();
        });
    }
    queue.sync([] {});
    EXPECT_EQ(order.size(), 50u);
    EXPECT_TRUE(std::is_sorted(order.begin(), order.end()));
    EXPECT_TRUE(onQueue);
}

TEST(SerialQueue, SyncFromTheQueueItselfRunsInPlace) {
    SerialQueue queue("test.reentrant");
    bool inner = false;
    queue.sync([&] { queue.sync([&] { inner = queue.isCurrent(); }); });
    EXPECT_TRUE(inner);
}

TEST(SerialQueue, DestructionFinishesQueuedTasks) {
    int done = 0;
    {
        SerialQueue queue("test.drain");
        for (int i = 0; i < 100; ++i) queue.async([&] { ++done; });
    }
    EXPECT_EQ(done, 100);
}

// A task said to be coming may come at once, late, or never: each way the queue goes on and closes.
TEST(SerialQueue, AnExpectedTaskRunsWheneverItComesAndOneThatNeverComesHoldsNothingUp) {
    int done = 0;
    {
        SerialQueue queue("test.expect");
        queue.expect();
        queue.async([&] { ++done; });
        queue.sync([] {});
        queue.expect();
        queue.expect();  // never followed by a task
        queue.sync([&] { ++done; });
        queue.expect();
    }
    EXPECT_EQ(done, 2);
}

TEST(SerialQueue, MayBeReleasedByItsOwnTask) {
    auto queue = std::make_shared<SerialQueue>("test.self");
    SerialQueue* raw = queue.get();
    std::promise<void> released;
    raw->async([&released, queue = std::move(queue)]() mutable {
        queue.reset();  // the last owner, on the queue's own thread
        released.set_value();
    });
    released.get_future().wait();
    SUCCEED();
}

}  // namespace
}  // namespace velk::base
