#include <gtest/gtest.h>

#include <cstdint>

#include <velk/screens/ImageTint.hpp>

namespace velk {
namespace {

// 2 x 1 pixels at 2x: a transparent pixel and a half-transparent white one.
gfx::Image halfVisible() {
    gfx::Image image(2, 1, 2);
    auto* words = reinterpret_cast<std::uint32_t*>(image.mutableBytes());
    words[0] = 0x00000000;
    words[1] = 0x80808080;
    return image;
}

TEST(ImageTintTest, VisiblePixelsTakeTheColourAndKeepTheirTransparency) {
    gfx::Image out = tinted(halfVisible(), gfx::Color::rgba(1, 0, 0));
    EXPECT_EQ(out.scale(), 2);
    EXPECT_EQ(out.size(), (gfx::Size{1, 0.5}));
    EXPECT_EQ(out.pixel(0, 0), 0x00000000u);
    EXPECT_EQ(out.pixel(1, 0), 0x80800000u);  // red, premultiplied at the pixel's own alpha
}

TEST(ImageTintTest, AnImageWithoutBitmapComesBackUnchanged) {
    EXPECT_TRUE(tinted(gfx::Image(), gfx::Color::rgba(1, 0, 0)).isEmpty());
}

}  // namespace
}  // namespace velk
