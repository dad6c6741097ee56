/*
 * Exercises a pattern wrapper: whole and partial matching, replacement with group references, an
 * invalid pattern that reports an error and matches nothing, a Latin-1 mode, and a very long
 * input.
 */
#include <gtest/gtest.h>

#include <string>

#include <velk/base/Regex.hpp>

namespace velk::base {
namespace {

TEST(RegexTest, MatchesAndReplaces) {
    const Regex email("[^@\\s]+@[^@\\s]+\\.[a-z]+");
    EXPECT_TRUE(email.isValid());
    EXPECT_TRUE(email.fullMatch("ann@example.org"));
    EXPECT_FALSE(email.fullMatch("ann@example"));
    EXPECT_TRUE(email.partialMatch("mail ann@example.org now"));
    // Each run of digits is captured as group 1, so "1" and "22" are each wrapped in angle
    // brackets.
    EXPECT_EQ(Regex("(\\d+)").replaceAll("a1b22", "<\\1>"), "a<1>b<22>");
}

TEST(RegexTest, InvalidPatternMatchesNothing) {
    const Regex broken("(unclosed");
    EXPECT_FALSE(broken.isValid());
    EXPECT_FALSE(broken.error().empty());
    EXPECT_FALSE(broken.partialMatch("(unclosed"));
    EXPECT_EQ(broken.replaceAll("(unclosed", ""), "(unclosed");
}

TEST(RegexTest, Latin1StepsOverBytesThatAreNotUTF8) {
    const std::string text = "a<\xff>b";
    // In the default mode the non-UTF-8 byte leaves the text unchanged; in Latin-1 mode every byte
    // is one character, so the bracketed run is removed.
    EXPECT_EQ(Regex("<[^>]+>").replaceAll(text, ""), text);
    EXPECT_EQ(Regex("<[^>]+>", Regex::Encoding::latin1).replaceAll(text, ""), "ab");
}

TEST(RegexTest, LongInputDoesNotOverflow) {
    // 1 << 20 is 1048576 characters, and each one is a fresh repetition of the group.
    const std::string text(1 << 20, 'a');
    EXPECT_TRUE(Regex("(a|b)*").fullMatch(text));
}

}  // namespace
}  // namespace velk::base
