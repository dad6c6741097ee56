#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstdint>
#include <thread>
#include <vector>

#include <velk/gfx/detail/BitmapPool.hpp>

using velk::gfx::detail::BitmapPool;

namespace {

constexpr std::size_t kSize = 4 << 20;

// The pool keeps buffers given back only from a reserve on, as while the agent's screens are open.
class BitmapPoolTest : public testing::Test {
protected:
    void SetUp() override { BitmapPool::reserve(kSize, 0); }
    void TearDown() override { BitmapPool::release(); }
};

}  // namespace

// A buffer given back to be cleared is taken again at every stage of its clearing: before, during (the cleaner
// stops where it is) and after. Whatever the stage, the bytes it says are zeroed are, and a buffer asked zeroed is.
TEST_F(BitmapPoolTest, ABufferTakenWhileItIsClearedIsZeroedAsFarAsItSays) {
    for (int round = 0; round < 60; ++round) {
        BitmapPool::give(std::vector<std::uint8_t>(kSize, 0xFF), true);
        // A varying head start for the cleaner, without sleeping.
        for (int spin = 0; spin < round * 40; ++spin) std::this_thread::yield();
        const bool zeroed = round % 3 == 0;
        BitmapPool::Buffer buffer = BitmapPool::take(kSize, zeroed);
        ASSERT_EQ(buffer.bytes.size(), kSize);
        ASSERT_LE(buffer.zeroed, kSize);
        if (zeroed) {
            EXPECT_EQ(buffer.zeroed, kSize);
        }
        const auto end = buffer.bytes.begin() + static_cast<std::ptrdiff_t>(buffer.zeroed);
        EXPECT_TRUE(std::all_of(buffer.bytes.begin(), end, [](std::uint8_t b) { return b == 0; })) << "round " << round;
        // Dirty again for the next round.
        std::fill(buffer.bytes.begin(), buffer.bytes.end(), 0xFF);
        BitmapPool::give(std::move(buffer.bytes), false);
        BitmapPool::Buffer dirty = BitmapPool::take(kSize, false);
        EXPECT_EQ(dirty.zeroed, 0u) << "a buffer given back uncleared is taken as it is";
    }
}

// A buffer given back with nothing asked is not cleared behind the next user's back, and small ones are not kept.
TEST_F(BitmapPoolTest, OnlyLargeBuffersAreKeptAndOnlyThoseAskedAreCleared) {
    BitmapPool::give(std::vector<std::uint8_t>(kSize, 0x7F), false);
    BitmapPool::Buffer kept = BitmapPool::take(kSize, false);
    EXPECT_EQ(kept.zeroed, 0u);
    EXPECT_EQ(kept.bytes[kSize / 2], 0x7F) << "the same buffer comes back as it was";

    BitmapPool::give(std::vector<std::uint8_t>(1024, 0x7F), true);
    BitmapPool::Buffer small = BitmapPool::take(1024, false);
    EXPECT_EQ(small.zeroed, 1024u) << "a small buffer is made anew, zeroed";
    EXPECT_EQ(small.bytes[512], 0);
}

// A small picture does not take a buffer more than twice its size: kept long (a tile's preview), it would leave the
// window's frames, which need that size, one buffer short.
TEST_F(BitmapPoolTest, ALargeBufferIsLeftForThePicturesOfItsSize) {
    BitmapPool::give(std::vector<std::uint8_t>(3 * kSize, 0x7F), false);
    BitmapPool::Buffer small = BitmapPool::take(kSize, false);
    EXPECT_EQ(small.zeroed, kSize) << "the small picture gets a buffer of its own";
    BitmapPool::Buffer large = BitmapPool::take(3 * kSize - 4096, false);
    EXPECT_EQ(large.bytes[0], 0x7F) << "the kept buffer serves a picture of about its size";
}

// The pool keeps a few buffers of a bounded total, and a release lets every one go but the newest, one being cleared
// included, and keeps one given back at most until the next reserve.
TEST_F(BitmapPoolTest, KeptBuffersAreBoundedAndAReleaseLetsThemAllGo) {
    // Memory asked for but never touched: the pool counts what a buffer holds, not what it was written.
    const auto untouched = [](std::size_t size) {
        std::vector<std::uint8_t> bytes;
        bytes.reserve(size);
        return bytes;
    };
    BitmapPool::release();
    for (int i = 0; i < 3; ++i) BitmapPool::give(untouched(kSize), false);
    EXPECT_EQ(BitmapPool::keptBytes(), kSize) << "after the release, one picture freed is kept, for the next frame";
    BitmapPool::reserve(kSize, 0);
    for (int i = 0; i < 8; ++i) BitmapPool::give(untouched(kSize), false);
    EXPECT_EQ(BitmapPool::keptBytes(), 4 * kSize) << "four of them";
    BitmapPool::give(untouched((64 << 20) - kSize), false);
    EXPECT_EQ(BitmapPool::keptBytes(), std::size_t{64} << 20) << "the oldest go for a large one, to 64 MiB";
    BitmapPool::give(untouched((64 << 20) + 1), false);
    EXPECT_EQ(BitmapPool::keptBytes(), std::size_t{64} << 20) << "one beyond the whole allowance is not kept";

    BitmapPool::release();
    EXPECT_EQ(BitmapPool::keptBytes(), (std::size_t{64} << 20) - kSize) << "the newest stays";
    (void)BitmapPool::take((64 << 20) - kSize, false);
    EXPECT_EQ(BitmapPool::keptBytes(), 0u);

    // Whether the cleaner still has its buffer, is done with it or has not begun, one buffer alone stays.
    BitmapPool::reserve(kSize, 0);
    BitmapPool::give(std::vector<std::uint8_t>(kSize, 0xFF), true);
    BitmapPool::give(untouched(kSize), false);
    BitmapPool::release();
    EXPECT_EQ(BitmapPool::keptBytes(), kSize);
}

// Before anything reserved, the pool keeps one of a host's own frames, the next one's buffer, and no more: the
// process holds what it holds once the agent's screens have closed. Run in a fresh process, where nothing has
// reserved yet.
TEST(BitmapPoolFreshTest, OneBufferIsKeptBeforeTheFirstReserve) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            for (int frame = 0; frame < 3; ++frame) BitmapPool::give(std::vector<std::uint8_t>(kSize, 0x7F), false);
            const bool one = BitmapPool::keptBytes() == kSize;
            const bool reused = BitmapPool::take(kSize, false).bytes[0] == 0x7F;
            std::exit(one && reused ? 0 : 1);
        },
        testing::ExitedWithCode(0), "");
}
