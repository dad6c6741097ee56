/*
 * Tests the cache of scaled image copies through Canvas::drawImage. Repeated draws must give
 * identical bytes with edges on whole device pixels, and writes to an image's pixels must show on
 * its next draw. Copies must be released with their image and stay within the cache's byte budget,
 * and several threads must be able to draw the same images at once. drawn renders one image into a
 * fresh 60 x 60 point canvas at a given scale and returns the result.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <thread>
#include <vector>

#include <velk/gfx/Canvas.hpp>
#include <velk/gfx/detail/ScaledImageCache.hpp>
#include "platform/gfx/SolidImage.hpp"

using velk::gfx::Canvas;
using velk::gfx::Image;
using velk::gfx::Size;
using velk::gfx::detail::ScaledImageCache;
using velk::testing::solidImage;

namespace {

constexpr std::uint32_t kRed = 0xFFFF0000, kBlue = 0xFF0000FF;

// Red on the left half, blue on the right.
Image halves(int width, int height) {
    Image image = solidImage(width, height, kRed);
    auto* words = reinterpret_cast<std::uint32_t*>(image.mutableBytes());
    for (int y = 0; y < height; ++y) {
        // Columns from width / 2 on are blue, so with an odd width the extra column goes to blue.
        for (int x = width / 2; x < width; ++x) words[y * width + x] = kBlue;
    }
    return image;
}

Image drawn(const Image& image, double scale, const velk::gfx::Rect& rect) {
    Canvas canvas(Size{60, 60}, scale);
    canvas.drawImage(image, rect);
    return canvas.finish();
}

}  // namespace

TEST(ScaledImageCacheTest, AScaledImageLooksTheSameOnEveryDrawAndLandsOnWholePixels) {
    Image image = halves(80, 40);
    struct Case {
        double scale;
        velk::gfx::Rect rect;
    } cases[] = {{1, {10, 10, 20, 10}}, {3, {10.2, 10.4, 20, 10}}, {2, {0, 0, 60, 30}}};
    for (const auto& c : cases) {
        const Image first = drawn(image, c.scale, c.rect);
        const Image again = drawn(image, c.scale, c.rect);
        ASSERT_TRUE(std::equal(first.bytes(), first.bytes() + first.stride() * first.pixelHeight(), again.bytes()))
            << "scale " << c.scale;
        // These are the device-pixel edges of the rect. At scale 3, {10.2, 10.4, 20, 10} gives
        // left round(30.6) = 31, top round(31.2) = 31, width 60 and height 30.
        const int left = static_cast<int>(std::round(c.rect.x() * c.scale));
        const int top = static_cast<int>(std::round(c.rect.y() * c.scale));
        const int width = static_cast<int>(std::round(c.rect.width() * c.scale));
        const int height = static_cast<int>(std::round(c.rect.height() * c.scale));
        // Opaque from the first pixel to the last, with nothing blended at the edges.
        EXPECT_EQ(first.pixel(left, top), kRed) << "scale " << c.scale;
        EXPECT_EQ(first.pixel(left + width - 1, top + height - 1), kBlue) << "scale " << c.scale;
        // Pixels just outside the rect must stay 0, the untouched canvas value, so no edge pixel
        // is partly covered.
        EXPECT_EQ(first.pixel(left - 1, top), 0u) << "scale " << c.scale;
        EXPECT_EQ(first.pixel(left + width, top + height), 0u) << "scale " << c.scale;
    }
}

TEST(ScaledImageCacheTest, PixelsWrittenAfterADrawShowOnTheNextOne) {
    Image image = solidImage(40, 40, kRed);
    EXPECT_EQ(drawn(image, 1, {0, 0, 20, 20}).pixel(10, 10), kRed);
    auto* words = reinterpret_cast<std::uint32_t*>(image.mutableBytes());
    std::fill(words, words + 40 * 40, kBlue);
    // The fill writes through mutableBytes after the first draw, so the second draw must not reuse
    // the red copy.
    EXPECT_EQ(drawn(image, 1, {0, 0, 20, 20}).pixel(10, 10), kBlue);
}

TEST(ScaledImageCacheTest, CopiesGoWithTheirImageAndStayWithinTheBudget) {
    const std::size_t before = ScaledImageCache::bytesHeld();
    {
        Image image = solidImage(40, 40, kRed);
        drawn(image, 1, {0, 0, 20, 20});
        EXPECT_GT(ScaledImageCache::bytesHeld(), before);
    }
    // Once the image is destroyed its copy must go too, leaving the total where it started.
    EXPECT_EQ(ScaledImageCache::bytesHeld(), before);

    // Each drawn at a size whose copy takes a quarter of the largest kept.
    std::vector<Image> images;
    const int side = 724;
    // Each copy is a quarter of kLargestCopy, so this many draws would hold three budgets' worth
    // and eviction must run. A new image each time keeps every copy distinct.
    for (std::size_t i = 0; i < 3 * ScaledImageCache::kBudget / ScaledImageCache::kLargestCopy * 4; ++i) {
        images.push_back(solidImage(100, 100, kRed));
        Canvas canvas(Size{side, side}, 1);
        canvas.drawImage(images.back(), {0, 0, side, side});
        EXPECT_LE(ScaledImageCache::bytesHeld(), ScaledImageCache::kBudget);
    }
    // Eviction must not empty the cache: more than half the budget stays held at the end.
    EXPECT_GT(ScaledImageCache::bytesHeld(), ScaledImageCache::kBudget / 2);
}

TEST(ScaledImageCacheTest, ThreadsDrawTheSameImagesAtOnce) {
    std::vector<Image> images{halves(64, 64), halves(48, 32)};
    std::vector<std::thread> threads;
    // char rather than bool, so each thread writes its own byte instead of a shared packed bit.
    std::vector<char> right(4, 0);
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&, t] {
            bool all = true;
            for (int round = 0; round < 50; ++round) {
                const Image& image = images[(t + round) % 2];
                const Image out = drawn(image, 1 + round % 3, {4, 4, 20.0 + round % 5, 20});
                // Point (5, 5) lies inside each rect, which starts at 4, and in the red left half,
                // so at every scale device pixel 5 * scale must be red.
                all = all && out.pixel(static_cast<int>(5 * (1 + round % 3)), static_cast<int>(5 * (1 + round % 3))) == kRed;
            }
            right[t] = all;
        });
    }
    for (auto& thread : threads) thread.join();
    for (int t = 0; t < 4; ++t) EXPECT_TRUE(right[t]) << "thread " << t;
}
