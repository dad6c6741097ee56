/*
 * Tests the UTF8 helpers: strict decoding of one character, validity checks, lenient repair of
 * ill-formed text, UTF-16 length counting and encoding of code points. decode gives the first
 * character's code point and byte length. It gives nothing for an overlong, surrogate,
 * out-of-range, cut-short, stray or empty sequence, while isValid accepts the empty string.
 */
#include <gtest/gtest.h>

#include <velk/base/UTF8.hpp>

namespace velk::base {
namespace {

TEST(UTF8Test, DecodesWellFormedSequencesAndRejectsWhatICURejects) {
    struct Case {
        const char* name;
        std::string bytes;
        std::optional<char32_t> code;  // none: not a well-formed sequence
        std::size_t length = 0;
    };
    const Case cases[] = {
        {"ascii", "a", U'a', 1},
        {"two bytes", "\xC3\xA9", U'\u00E9', 2},
        {"three bytes", "\xE2\x9C\x93", U'\u2713', 3},
        {"four bytes", "\xF0\x9F\x98\x80", U'\U0001F600', 4},
        {"only the first character", "\xC3\xA9z", U'\u00E9', 2},
        {"overlong two", "\xC0\x80", std::nullopt},
        {"overlong three", "\xE0\x80\x80", std::nullopt},
        {"encoded surrogate", "\xED\xA0\x80", std::nullopt},
        {"past U+10FFFF", "\xF4\x90\x80\x80", std::nullopt},
        {"cut short", "\xE2\x9C", std::nullopt},
        {"stray continuation", "\x80", std::nullopt},
        {"empty", "", std::nullopt},
    };
    for (const Case& item : cases) {
        const auto decoded = UTF8::decode(item.bytes);
        ASSERT_EQ(decoded.has_value(), item.code.has_value()) << item.name;
        if (decoded) {
            EXPECT_EQ(decoded->code, *item.code) << item.name;
            EXPECT_EQ(decoded->length, item.length) << item.name;
        }
        // The empty case decodes to nothing yet counts as valid, hence the extra test on empty
        // bytes.
        EXPECT_EQ(UTF8::isValid(item.bytes), item.code.has_value() || item.bytes.empty()) << item.name;
    }
}

TEST(UTF8Test, LenientTextCountsEachStrayByteAsOneReplacementCharacter) {
    // The encoded surrogate is three bad bytes rather than one bad character, so each byte gets
    // its own replacement character. That makes 5 characters: a, three replacements and the emoji.
    const std::string text = "a\xED\xA0\x80\xF0\x9F\x98\x80";  // an encoded surrogate, then an emoji
    EXPECT_EQ(UTF8::repaired(text), "a\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xF0\x9F\x98\x80");
    EXPECT_EQ(UTF8::characters(text).size(), 5u);
    EXPECT_EQ(UTF8::utf16Length(text), 6u);  // a, three replacements, two units for the emoji
    EXPECT_TRUE(UTF8::isValid(UTF8::repaired(text)));
}

TEST(UTF8Test, EncodesCodePointsAndSurrogatePairs) {
    std::string out;
    EXPECT_TRUE(UTF8::append(out, U'\u00E9'));
    EXPECT_TRUE(UTF8::append(out, UTF8::combineSurrogates(0xD83D, 0xDE00)));
    EXPECT_EQ(out, "\xC3\xA9\xF0\x9F\x98\x80");
    // Lone surrogates and values past U+10FFFF are refused, and a refused append leaves the string
    // untouched, as the size check of 6 bytes confirms.
    for (const char32_t refused : {char32_t{0xD83D}, char32_t{0xDE00}, char32_t{0x110000}}) {
        EXPECT_FALSE(UTF8::append(out, refused)) << static_cast<unsigned>(refused);
    }
    EXPECT_EQ(out.size(), 6u);
    EXPECT_TRUE(UTF8::isLeadSurrogate(0xD83D));
    EXPECT_FALSE(UTF8::isLeadSurrogate(0xDE00));
    EXPECT_TRUE(UTF8::isTrailSurrogate(0xDE00));
}

}  // namespace
}  // namespace velk::base
