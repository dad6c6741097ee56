#include <gtest/gtest.h>

#include <velk/agent/ColorHex.hpp>

namespace velk {
namespace {

struct HexCase {
    const char* text;
    gfx::Color expected;
};

class ColorHexTest : public ::testing::TestWithParam<HexCase> {};

TEST_P(ColorHexTest, ParsesAsTheConfigurationExpects) {
    const gfx::Color color = colorFromHex(GetParam().text);
    const gfx::Color& expected = GetParam().expected;
    EXPECT_DOUBLE_EQ(color.red, expected.red) << GetParam().text;
    EXPECT_DOUBLE_EQ(color.green, expected.green) << GetParam().text;
    EXPECT_DOUBLE_EQ(color.blue, expected.blue) << GetParam().text;
    EXPECT_DOUBLE_EQ(color.alpha, expected.alpha) << GetParam().text;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ColorHexTest,
    ::testing::Values(HexCase{"#FF0000", gfx::Color::rgba(1, 0, 0)},
                      HexCase{"  00ff00\n", gfx::Color::rgba(0, 1, 0)},       // trimmed, case ignored
                      HexCase{"\t#0000fF ", gfx::Color::rgba(0, 0, 1)},
                      HexCase{"#FFF", gfx::Color::gray()},                   // three digits
                      HexCase{"#FF000080", gfx::Color::gray()},              // no alpha form
                      HexCase{"##FF0000", gfx::Color::gray()},               // only one "#" removed
                      HexCase{"", gfx::Color::gray()},                       // an absent key
                      HexCase{"#", gfx::Color::gray()},
                      HexCase{"GGGGGG", gfx::Color::rgba(0, 0, 0)},          // nothing scanned
                      HexCase{"12345G", gfx::Color::rgba(1 / 255.0, 35 / 255.0, 69 / 255.0)},  // scan stops at G
                      HexCase{"0X00FF", gfx::Color::rgba(0, 0, 1)},          // scanner takes the 0X prefix
                      HexCase{"#ÄÖÜäöü", gfx::Color::rgba(0, 0, 0)}));      // six characters, not twelve bytes

}  // namespace
}  // namespace velk
