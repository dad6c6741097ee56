/*
 * Runs both warmup calls twenty times on a side thread while the main thread allocates and fills
 * 400 blocks. It then checks that every block still holds only its own fill byte.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <thread>
#include <vector>

#include <velk/base/PageWarmup.hpp>

using velk::base::PageWarmup;

// Warming from another thread while the main thread allocates and writes changes none of its bytes.
TEST(PageWarmupTest, WarmingChangesNoByteTheMainThreadHolds) {
    std::vector<std::vector<std::uint8_t>> blocks;
    std::thread warmer([] {
        for (int round = 0; round < 20; ++round) {
            PageWarmup::mainHeapTop();
            PageWarmup::thisLibrary();
        }
    });
    // Block i has 64 + 17 * i bytes, each set to i cast to a byte, so sizes run from 64 to 6847
    // and the fill values wrap after 255.
    for (int i = 0; i < 400; ++i) blocks.emplace_back(static_cast<std::size_t>(64 + i * 17), static_cast<std::uint8_t>(i));
    warmer.join();
    for (std::size_t i = 0; i < blocks.size(); ++i) {
        const auto expected = static_cast<std::uint8_t>(i);
        EXPECT_TRUE(std::all_of(blocks[i].begin(), blocks[i].end(), [&](std::uint8_t b) { return b == expected; }))
            << "block " << i;
    }
}
