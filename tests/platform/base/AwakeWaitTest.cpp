#include <gtest/gtest.h>

#include <sched.h>

#include <atomic>
#include <chrono>

#include <velk/base/detail/AwakeWait.hpp>

namespace velk::base::detail {
namespace {

// A host that pins its process to one processor: a thread waiting on it would take that processor's time from the
// host's own threads, so it never waits awake, however idle the rest of the machine is.
TEST(AwakeWaitTest, AThreadPinnedToOneProcessorNeverWaitsAwake) {
    cpu_set_t before;
    ASSERT_EQ(::sched_getaffinity(0, sizeof before, &before), 0);
    cpu_set_t one;
    CPU_ZERO(&one);
    for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu) {
        if (CPU_ISSET(cpu, &before)) {
            CPU_SET(cpu, &one);
            break;
        }
    }
    ASSERT_EQ(::sched_setaffinity(0, sizeof one, &one), 0);
    const std::atomic<bool> never = false;
    const auto start = std::chrono::steady_clock::now();
    const bool pays = AwakeWait::pays();
    const bool waited = AwakeWait::until(never, start + std::chrono::seconds(5));
    const auto spent = std::chrono::steady_clock::now() - start;
    ::sched_setaffinity(0, sizeof before, &before);
    EXPECT_FALSE(pays);
    EXPECT_FALSE(waited);
    EXPECT_LT(spent, std::chrono::seconds(1)) << "returned at once rather than yielding until the deadline";
}

}  // namespace
}  // namespace velk::base::detail
