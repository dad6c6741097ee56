/*
 * Tests a display link driven by the fixture's simulated loop clock: it fires on each refresh
 * boundary, stays alive once started, skips refreshes while paused and stops after invalidate.
 */
#include <gtest/gtest.h>

#include <velk/media/DisplayLink.hpp>
#include "support/MainLoopFixture.hpp"

namespace velk::media {
namespace {

class DisplayLinkTest : public testing::MainLoopFixture {};

TEST_F(DisplayLinkTest, FiresOncePerRefreshAtRefreshTimesWhileTheLoopHoldsIt) {
    std::vector<double> stamps;
    // Starting 5 ms in shows the stamps fall on refresh boundaries: from 0.005 to 0.065 the
    // boundaries 1/60, 2/60 and 3/60 pass, giving three calls.
    loop.advance(0.005);
    {
        auto link = DisplayLink::create([&](DisplayLink& link) { stamps.push_back(link.timestamp()); }, 60);
        link->start();
    }  // the loop keeps a started link
    loop.advance(0.06);
    ASSERT_EQ(stamps.size(), 3u);
    for (std::size_t i = 0; i < stamps.size(); ++i) EXPECT_DOUBLE_EQ(stamps[i], (i + 1) / 60.0);
}

TEST_F(DisplayLinkTest, PausedLinksSkipRefreshesAndInvalidatedOnesStop) {
    int calls = 0;
    auto link = DisplayLink::create([&](DisplayLink& link) {
        // Invalidating from inside the fourth callback means a whole second at 30 Hz still yields
        // only four calls.
        if (++calls == 4) link.invalidate();
    }, 30);
    link->start();
    link->setPaused(true);
    // A paused link lets the 0.1 s of refreshes pass without any call.
    loop.advance(0.1);
    EXPECT_EQ(calls, 0);
    link->setPaused(false);
    loop.advance(1);
    EXPECT_EQ(calls, 4);
    EXPECT_FALSE(link->isValid());
    // The target timestamp stays one 30 Hz period after the last timestamp.
    EXPECT_NEAR(link->targetTimestamp() - link->timestamp(), 1 / 30.0, 1e-12);
}

}  // namespace
}  // namespace velk::media
