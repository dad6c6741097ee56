#include <gtest/gtest.h>

#include <velk/base/StringsFile.hpp>

namespace velk::base {
namespace {

TEST(StringsFileTest, ReadsEntriesEscapesAndComments) {
    const auto table = StringsFile::parse(R"(/* Heading
   over two lines */
"plain" = "Text";
// a line comment
"quote" = "Say \"hi\"\\now";   "same.line" = "ok";
"lines"="one\ntwo\tend";
"unicode" = "caf\u00E9 \u2713";
"plain" = "Later wins";
)");
    ASSERT_TRUE(table);
    // There are six assignments but only five keys: "plain" appears twice and the later value
    // replaces the earlier one.
    EXPECT_EQ(table->size(), 5u);
    EXPECT_EQ(table->at("plain"), "Later wins");
    EXPECT_EQ(table->at("quote"), "Say \"hi\"\\now");
    EXPECT_EQ(table->at("same.line"), "ok");
    EXPECT_EQ(table->at("lines"), "one\ntwo\tend");
    EXPECT_EQ(table->at("unicode"), "caf\xC3\xA9 \xE2\x9C\x93");
    // Empty input is a valid, empty table rather than a failure.
    EXPECT_TRUE(StringsFile::parse("")->empty());
}

TEST(StringsFileTest, EscapedSurrogatePairsAreOneCharacterAndLoneOnesAReplacement) {
    // A high surrogate followed by a low one joins into one character, in either hex case. A lone
    // or misordered surrogate becomes a replacement, and a normal character after a lone high
    // surrogate is kept.
    const std::pair<const char*, const char*> cases[] = {
        {R"("k" = "\uD83D\uDE00";)", "\xF0\x9F\x98\x80"},
        {R"("k" = "\ud83d\ude00!";)", "\xF0\x9F\x98\x80!"},
        {R"("k" = "\uD83D";)", "\xEF\xBF\xBD"},
        {R"("k" = "\uDE00\uD83D";)", "\xEF\xBF\xBD\xEF\xBF\xBD"},
        {R"("k" = "\uD83D\u00E9";)", "\xEF\xBF\xBD\xC3\xA9"},
    };
    for (const auto& [text, expected] : cases) {
        const auto table = StringsFile::parse(text);
        ASSERT_TRUE(table) << text;
        EXPECT_EQ(table->at("k"), expected) << text;
    }
}

TEST(StringsFileTest, MalformedTextsNameTheLineAndTheReason) {
    const std::pair<const char*, const char*> cases[] = {
        {"\"a\" = \"b\"", "line 1: expected ';'"},
        {"\"a\" \"b\";", "line 1: expected '='"},
        {"\n\"a\" = \"b;\n", "line 3: a quoted text is not closed"},
        {"a = \"b\";", "line 1: expected a quoted text"},
        {"\"a\" = \"b\"; /* open", "line 1: a comment is not closed"},
        {"\"a\" = \"\\u12\";", "line 1: \\u needs four hex digits"},
        {"\"a\" = \"\\uD83D\\uZZZZ\";", "line 1: \\u needs four hex digits"},
    };
    for (const auto& [text, reason] : cases) {
        Error error;
        EXPECT_FALSE(StringsFile::parse(text, &error)) << text;
        EXPECT_EQ(error.description, reason) << text;
    }
}

}  // namespace
}  // namespace velk::base
