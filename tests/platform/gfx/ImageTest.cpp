/*
 * Tests Image through its encoders and decoder, its tint, its copy behaviour and its scale budget.
 * Images are filled by writing premultiplied ARGB words straight into mutableBytes, either as the
 * stripe pattern made here or as one solid word. Results are checked pixel by pixel, or by reading
 * the quantisation table out of the encoded JPEG bytes. The PNG round trip must be exact, JPEG
 * only within a tolerance, and every malformed or foreign input must make decode return nothing.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>

#include <velk/gfx/Image.hpp>
#include "platform/gfx/SolidImage.hpp"

using velk::gfx::Color;
using velk::gfx::Image;
using velk::testing::solidImage;

namespace {

// A test pattern: colour stripes with alpha falling left to right.
Image pattern(int width, int height, double scale = 1) {
    Image image(width, height, scale);
    auto* words = reinterpret_cast<std::uint32_t*>(image.mutableBytes());
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            // Alpha falls from 255 at x = 0; at width 37 the last column gets 255 - 36*255/37 =
            // 255 - 248 = 7, so no column is fully transparent.
            std::uint32_t a = 255 - (x * 255 / width);
            // Each channel is multiplied by a/255, which keeps the words premultiplied: no colour
            // byte exceeds its alpha.
            std::uint32_t r = (y * 97 % 256) * a / 255, g = (x * 53 % 256) * a / 255, b = ((x + y) * 31 % 256) * a / 255;
            // Alpha goes in the top byte, then red, green and blue, the same layout the tests read
            // back from pixel().
            words[y * width + x] = a << 24 | r << 16 | g << 8 | b;
        }
    }
    return image;
}

// The first value of the luminance quantisation table, which the encoder derives from the quality.
int firstLuminanceQuantizer(const std::string& jpeg) {
    // Scans for the define-quantisation-table marker FF DB, starting after the two start-of-image
    // bytes. Four bytes on, the low four bits give the table number, and table 0 is luminance,
    // whose first entry follows; i + 5 < size keeps that entry in range.
    for (std::size_t i = 2; i + 5 < jpeg.size(); ++i) {
        if (static_cast<unsigned char>(jpeg[i]) == 0xFF && static_cast<unsigned char>(jpeg[i + 1]) == 0xDB &&
            (static_cast<unsigned char>(jpeg[i + 4]) & 0x0F) == 0)
            return static_cast<unsigned char>(jpeg[i + 5]);
    }
    // -1 means no luminance table was found, and no expected case matches it.
    return -1;
}

}  // namespace

TEST(ImageTest, PNGRoundTripKeepsEveryPixelAndTheScale) {
    Image original = pattern(37, 21, 2);
    auto png = original.pngData();
    ASSERT_TRUE(png);
    // Decoding at scale 2 must halve the pixel size into points: 37 x 21 pixels become 18.5 x 10.5
    // points.
    auto decoded = Image::decode(*png, 2);
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded->pixelWidth(), 37);
    EXPECT_EQ(decoded->pixelHeight(), 21);
    EXPECT_EQ(decoded->size(), (velk::gfx::Size{18.5, 10.5}));
    // PNG is lossless, so every premultiplied word, including the translucent right-hand columns,
    // must come back unchanged.
    for (int y = 0; y < 21; ++y)
        for (int x = 0; x < 37; ++x) ASSERT_EQ(decoded->pixel(x, y), original.pixel(x, y)) << x << "," << y;
}

TEST(ImageTest, JPEGRoundTripIsCloseAndOpaque) {
    Image original = solidImage(32, 16, 0xFF3366CC);
    auto jpeg = original.jpegData(0.9);
    ASSERT_TRUE(jpeg);
    auto decoded = Image::decode(*jpeg);
    ASSERT_TRUE(decoded);
    ASSERT_EQ(decoded->pixelWidth(), 32);
    ASSERT_EQ(decoded->pixelHeight(), 16);
    // Samples every fifth row and seventh column. JPEG keeps no alpha, so each sample must be
    // opaque, and each channel may drift by up to 4 from the source.
    for (int y = 0; y < 16; y += 5) {
        for (int x = 0; x < 32; x += 7) {
            std::uint32_t p = decoded->pixel(x, y);
            EXPECT_EQ(p >> 24, 0xFFu);
            EXPECT_NEAR(int(p >> 16 & 0xFF), 0x33, 4);
            EXPECT_NEAR(int(p >> 8 & 0xFF), 0x66, 4);
            EXPECT_NEAR(int(p & 0xFF), 0xCC, 4);
        }
    }
}

TEST(ImageTest, TransparentPixelsBecomeBlackInJPEG) {
    // A fully transparent premultiplied word has zero colour bytes, so once alpha is dropped it
    // decodes as opaque black.
    auto decoded = Image::decode(*solidImage(8, 8, 0x00000000).jpegData(1));
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded->pixel(4, 4), 0xFF000000u);
}

TEST(ImageTest, JPEGQualityMapsToPercent) {
    // Expected: the standard luminance DC quantiser (16) scaled for the percent quality.
    struct Case {
        double quality;
        int quantizer;
    } cases[] = {{0.8, 6}, {0.79, 7}, {0.5, 16}, {1.0, 1}, {1.5, 1}, {0.1, 80}, {0.0, 255}};
    Image image = pattern(16, 16);
    for (const auto& c : cases) {
        auto jpeg = image.jpegData(c.quality);
        ASSERT_TRUE(jpeg) << c.quality;
        EXPECT_EQ(firstLuminanceQuantizer(*jpeg), c.quantizer) << "quality " << c.quality;
    }
}

TEST(ImageTest, AnythingButPNGOrJPEGIsNotAnImage) {
    std::string png = *pattern(4, 4).pngData();
    std::string jpeg = *pattern(4, 4).jpegData(0.8);
    // Decode must reject each of these: empty input, text, another format's header, PNG and JPEG
    // signatures with nothing after them, PNG and JPEG data cut short, and SVG markup.
    const std::string cases[] = {
        "",
        "hello, world",
        "GIF89a\x01\x00\x01\x00\x00\x00\x00",
        "\x89PNG\r\n\x1a\n",      // signature alone
        png.substr(0, png.size() / 2),
        "\xFF\xD8\xFF",           // JPEG start alone
        jpeg.substr(0, 20),
        "<svg xmlns='http://www.w3.org/2000/svg'/>",
    };
    for (const auto& bytes : cases) EXPECT_FALSE(Image::decode(bytes)) << "bytes of size " << bytes.size();
}

TEST(ImageTest, EmptyImageHasNoDataAndStaysEmpty) {
    Image empty;
    EXPECT_TRUE(empty.isEmpty());
    EXPECT_FALSE(empty.pngData());
    EXPECT_FALSE(empty.jpegData(0.8));
    EXPECT_TRUE(empty.tinted(Color::systemRed()).isEmpty());
    // A zero width with a nonzero height is already empty.
    EXPECT_TRUE(Image(0, 10).isEmpty());
}

TEST(ImageTest, TintKeepsTransparencyAndScale) {
    Image icon(3, 1, 2);
    auto* words = reinterpret_cast<std::uint32_t*>(icon.mutableBytes());
    words[0] = 0xFF102030;  // opaque
    words[1] = 0x80101010;  // half covered
    words[2] = 0x00000000;  // transparent
    // The tint takes only coverage from the source. The opaque pixel's colour 102030 is replaced,
    // and the 0x80-covered pixel becomes red premultiplied by 0x80/0xFF, giving 0x80800000.
    Image tinted = icon.tinted(Color::rgba(1, 0, 0, 1));
    EXPECT_EQ(tinted.scale(), 2);
    EXPECT_EQ(tinted.pixel(0, 0), 0xFFFF0000u);
    EXPECT_EQ(tinted.pixel(1, 0), 0x80800000u);
    EXPECT_EQ(tinted.pixel(2, 0), 0u);
    // A translucent tint scales the coverage too.
    EXPECT_EQ(icon.tinted(Color::rgba(0, 0, 1, 0.5)).pixel(0, 0), 0x80000080u);
    // The source is untouched.
    EXPECT_EQ(icon.pixel(0, 0), 0xFF102030u);
}

TEST(ImageTest, CopiesDoNotSeeLaterWrites) {
    Image a = solidImage(2, 2, 0xFF0000FF);
    // Writing through mutableBytes on the copy must leave the source's pixels as they were.
    Image b = a;
    reinterpret_cast<std::uint32_t*>(b.mutableBytes())[0] = 0xFFFF0000;
    EXPECT_EQ(a.pixel(0, 0), 0xFF0000FFu);
    EXPECT_EQ(b.pixel(0, 0), 0xFFFF0000u);
    // colorAt turns the word into components, so 0xFFFF0000 reads as opaque red.
    EXPECT_EQ(b.colorAt(0, 0), Color::rgba(1, 0, 0, 1));
    // A coordinate outside the 2 x 2 image reads as 0 rather than failing.
    EXPECT_EQ(a.pixel(5, 5), 0u);
}

// A picture's scale keeps it within its pixel budget and the largest bitmap side, as near the budget as whole
// pixels allow; a picture within both keeps the scale it was asked for.
TEST(ImageTest, AScaleIsLoweredOnlyForAPictureBeyondItsBudget) {
    struct Case {
        velk::gfx::Size points;
        double scale;
        long long budget;
        double expected;  // 0: lowered, checked against the bounds alone
    };
    // The 8000 x 8000 picture lands on the same scale whether asked for at 3 or at 1, so even a
    // scale of 1 is lowered. The zero-width picture has no pixels and keeps its scale.
    const Case cases[] = {
        {{390, 844}, 3, Image::kMaxPicturePixels, 3},
        {{390, 844}, 2, Image::kMaxPicturePixels, 2},
        {{1024, 1366}, 3, Image::kMaxPicturePixels, 0},
        {{8000, 8000}, 3, Image::kMaxPicturePixels, 2048.0 / 8000},
        {{8000, 8000}, 1, Image::kMaxPicturePixels, 2048.0 / 8000},
        {{8000, 2}, 8000, Image::kMaxPicturePixels, 32767.0 / 8000},
        {{7999.5, 3001.3}, 3, Image::kMaxPicturePixels, 0},
        {{390, 844}, 3, 1 << 20, 0},
        {{0, 844}, 3, Image::kMaxPicturePixels, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.points.width) + " x " + std::to_string(c.points.height) + " at " +
                     std::to_string(c.scale));
        const double scale = Image::scaleWithin(c.points, c.scale, c.budget);
        if (c.expected > 0) {
            EXPECT_DOUBLE_EQ(scale, c.expected);
        }
        // Pixels along a side are the product rounded up, less 1e-6, so a product meant to be
        // whole, such as 8000 * (2048 / 8000), is not pushed up a pixel by floating-point error.
        const auto side = [scale](double points) { return static_cast<long long>(std::ceil(points * scale - 1e-6)); };
        EXPECT_LE(side(c.points.width), Image::kMaxPixelDimension);
        EXPECT_LE(side(c.points.width) * side(c.points.height), c.budget);
        // When the scale was lowered and the width is not pinned at the largest side, two more
        // pixels on each side must overrun the budget. This shows the scale sits as close to the
        // budget as whole pixels allow.
        if (scale < c.scale && side(c.points.width) < Image::kMaxPixelDimension) {
            EXPECT_GT((side(c.points.width) + 2) * (side(c.points.height) + 2), c.budget) << "lowered further than needed";
        }
    }
}
