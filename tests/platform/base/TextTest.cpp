/*
 * Tests text helpers: hex scanning with saturation, Unicode-aware trimming and case mapping,
 * percent encoding and decoding, replaceAll with prefix and suffix checks, and the form of a
 * random UUID string.
 */
#include <gtest/gtest.h>

#include <limits>

#include <velk/base/Text.hpp>
#include <velk/base/UUID.hpp>

namespace velk::base {
namespace {

struct HexCase {
    const char* text;
    std::optional<unsigned long long> value;
};

class ScanHexInt : public ::testing::TestWithParam<HexCase> {};

// Each case expects scanHexInt to skip leading white space and an optional 0x or 0X, read hex
// digits up to the first other character, and return nothing when no digit is read.
TEST_P(ScanHexInt, ReadsUpToTheFirstNonDigit) {
    EXPECT_EQ(scanHexInt(GetParam().text), GetParam().value) << '"' << GetParam().text << '"';
}

constexpr auto kMax = std::numeric_limits<unsigned long long>::max();

// Eighteen hex digits exceed the sixteen that fit, as the FFFFFFFFFFFFFFFF case equal to kMax
// shows. The "-1" and "x12" cases show that no sign and no bare x is accepted.
INSTANTIATE_TEST_SUITE_P(
    Cases, ScanHexInt,
    ::testing::Values(HexCase{"FF0000", 0xFF0000}, HexCase{"00ff00", 0x00FF00}, HexCase{"12345G", 0x12345},
                      HexCase{"GGGGGG", std::nullopt}, HexCase{"0X00FF", 0xFF}, HexCase{"0x1f", 0x1F},
                      HexCase{"  \n\tAB", 0xAB}, HexCase{"\u00A0\u3000ff", 0xFF},  // Unicode white space
                      HexCase{"0x", 0}, HexCase{"0xG", 0},                         // the "0" is the number
                      HexCase{"", std::nullopt}, HexCase{"   ", std::nullopt}, HexCase{"-1", std::nullopt},
                      HexCase{"x12", std::nullopt}, HexCase{"FFFFFFFFFFFFFFFF", kMax},
                      HexCase{"1FFFFFFFFFFFFFFFF0", kMax}));  // overflow saturates

TEST(Trim, RemovesUnicodeWhiteSpaceAndLineBreaksAtBothEnds) {
    struct Case {
        const char* text;
        const char* trimmed;
    };
    // White space is matched as whole UTF-8 characters, so an encoded line break is trimmed, but a
    // lone \x85 or a cut-off \xC3 stays.
    for (const Case& c : {Case{"  a b \n", "a b"}, Case{"\u00A0\u2028x\u3000\u0085", "x"}, Case{"", ""},
                          Case{" \t\r\n", ""}, Case{"\u200Bx", "\u200Bx"} /* zero width space is not white space */,
                          Case{"é ", "é"}, Case{"a\xC3 ", "a\xC3"}, Case{" a\x85", "a\x85"} /* stray bytes stay */}) {
        EXPECT_EQ(trim(c.text), c.trimmed) << c.text;
    }
}

TEST(CaseMapping, FollowsUnicodeRules) {
    // ß maps to two letters, SS, while # and digits pass through unchanged.
    EXPECT_EQ(toUpper("straße #ff00aa"), "STRASSE #FF00AA");
    EXPECT_EQ(toLower("ÀÉÎ Z"), "àéî z");
    // Capitalizes the first letter of each word and lowercases the rest, accented letters
    // included.
    EXPECT_EQ(capitalized("hello wORLD, élan"), "Hello World, Élan");
    EXPECT_EQ(toUpper(""), "");
    EXPECT_EQ(toLower("Photo.JPEG #FF00aa"), "photo.jpeg #ff00aa");
}

TEST(PercentEncoding, EncodesAllButUnreservedAndDecodesBack) {
    // Only letters, digits and ~-._ stay as they are, and ü is encoded as its two UTF-8 bytes. The
    // second argument lists further characters to leave unencoded.
    EXPECT_EQ(percentEncode("a b/ü~-._"), "a%20b%2F%C3%BC~-._");
    EXPECT_EQ(percentEncode("a b/c", "/"), "a%20b/c");
    EXPECT_EQ(percentDecode("a%20b%2f%C3%BC"), "a b/ü");
    const std::string everyByte = [] {
        std::string bytes;
        for (int i = 0; i < 256; ++i) bytes += static_cast<char>(i);
        return bytes;
    }();
    // Round-trips all 256 byte values, NUL included.
    EXPECT_EQ(percentDecode(percentEncode(everyByte)), everyByte);
    // Each % must be followed by exactly two hex digits; otherwise the whole decode yields
    // nothing.
    for (const char* bad : {"%", "%2", "abc%zz", "%G0"}) EXPECT_EQ(percentDecode(bad), std::nullopt) << bad;
}

TEST(TextHelpers, ReplaceAllDoesNotRescanItsReplacement) {
    // Each "a" becomes "aa" once; rescanning the inserted text would never finish. An empty
    // pattern returns the input unchanged.
    EXPECT_EQ(replaceAll("aaa", "a", "aa"), "aaaaaa");
    EXPECT_EQ(replaceAll("a-b-c", "-", ""), "abc");
    EXPECT_EQ(replaceAll("abc", "", "x"), "abc");
    EXPECT_TRUE(startsWith("file:///a", "file://"));
    EXPECT_FALSE(endsWith("a", "ab"));
}

TEST(UUIDText, IsUpperCaseVersionFour) {
    const std::string text = UUID().uuidString();
    // 36 characters: 32 hex digits plus hyphens at positions 8, 13, 18 and 23.
    ASSERT_EQ(text.size(), 36u);
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (i == 8 || i == 13 || i == 18 || i == 23) {
            EXPECT_EQ(text[i], '-');
        } else {
            EXPECT_NE(std::string_view("0123456789ABCDEF").find(text[i]), std::string_view::npos) << text;
        }
    }
    // The version digit is 4 and the variant digit is one of 8, 9, A or B, as random version-4
    // UUIDs require.
    EXPECT_EQ(text[14], '4');
    EXPECT_NE(std::string_view("89AB").find(text[19]), std::string_view::npos);
    // Two freshly made UUIDs differ.
    EXPECT_NE(UUID().uuidString(), text);
}

}  // namespace
}  // namespace velk::base
