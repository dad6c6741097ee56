/*
 * Tests UnwrappedText, a single unwrapped line that lays out again only the piece an edit falls
 * in. After each update its carets and width must match an AttributedString of the same text laid
 * out whole. The texts cover plain words, a word without breaks, multi-byte characters and
 * right-to-left text. AttributedString::bytesLaidOut measures how much each update lays out.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include <velk/gfx/AttributedString.hpp>
#include <velk/gfx/UnwrappedText.hpp>

namespace velk::gfx {
namespace {

TextAttributes look() {
    TextAttributes attributes;
    // Dereferences the optional font, so the tests need Inter-Regular to be available.
    attributes.font = *Font::named("Inter-Regular", 15);
    return attributes;
}

bool insideCharacter(const std::string& text, std::size_t at) {
    // A UTF-8 continuation byte has the form 10xxxxxx, and a caret there would split a character;
    // the two ends of the text are always boundaries.
    return at > 0 && at < text.size() && (static_cast<unsigned char>(text[at]) & 0xC0) == 0x80;
}

std::string words(std::size_t bytes) {
    std::string text;
    // Appends "wordN " until at least the requested size, so the text may run a few bytes over.
    for (int i = 0; text.size() < bytes; ++i) text += "word" + std::to_string(i) + " ";
    return text;
}

std::string blob(std::size_t bytes) {
    static constexpr std::string_view kAlphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string text(bytes, ' ');
    std::uint32_t state = 3;
    for (char& c : text) {
        state = state * 1664525 + 1013904223;
        // A linear congruential step; its top six bits index the 64-letter alphabet, which holds
        // no space, so the text offers no word breaks.
        c = kAlphabet[state >> 26];
    }
    return text;
}

// Every caret where the line laid out at once puts it.
void expectLaidOutAtOnce(const UnwrappedText& line, const std::string& text) {
    constexpr double slack = 0.01;
    const AttributedString whole(text, look());
    for (std::size_t at = 0; at <= text.size(); ++at) {
        if (insideCharacter(text, at)) continue;
        // Only character boundaries are compared with the line laid out whole, within 0.01 points.
        ASSERT_NEAR(line.caretRect(at).minX(), whole.caretRect(at, 0).minX(), slack) << "byte " << at;
    }
    EXPECT_NEAR(line.width(), whole.size().width, slack);
}

// Keys anywhere in a long line lay out the piece they fall in, and the carets stay where the whole line puts them.
TEST(UnwrappedTextTest, AKeyLaysOutItsPieceAndTheLineStaysAsAWhole) {
    struct Case {
        const char* what;
        std::string text;
    };
    const Case cases[] = {
        {"words, cut after spaces", words(2048)},
        {"one unbroken word, cut between letters", blob(2048)},
        {"accents and emoji between words", "caf\u00e9 na\u00efve \U0001F600 " + words(600)},
    };
    const std::string keys[] = {"x", "", "\u00e9", " ", "typed "};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string text = c.text;
        UnwrappedText line;
        line.update(text, look(), WritingDirection::natural);
        expectLaidOutAtOnce(line, text);
        std::uint32_t state = 5;
        for (int key = 0; key < 30; ++key) {
            state = state * 1664525 + 1013904223;
            // A pseudo-random byte position, moved back to the start of the character it falls in.
            std::size_t at = (state >> 8) % text.size();
            while (insideCharacter(text, at)) --at;
            const std::string& typed = keys[key % std::size(keys)];
            // The empty key deletes one character; the loop below widens the deletion to all of
            // that character's bytes.
            std::size_t removed = typed.empty() ? 1 : 0;
            while (insideCharacter(text, at + removed)) ++removed;
            text.replace(at, removed, typed);
            const std::size_t before = AttributedString::bytesLaidOut();
            line.update(text, look(), WritingDirection::natural);
            // Each key may lay out fewer than 600 bytes, far less than the 2048-byte text.
            EXPECT_LT(AttributedString::bytesLaidOut() - before, 600u);
        }
        expectLaidOutAtOnce(line, text);
    }
}

// A line with a character that runs right to left is laid out as one: its order depends on all of it.
TEST(UnwrappedTextTest, RightToLeftTextIsLaidOutWhole) {
    const std::string text = words(300) + "\u05e9\u05dc\u05d5\u05dd " + words(300);
    UnwrappedText line;
    line.update(text, look(), WritingDirection::natural);
    expectLaidOutAtOnce(line, text);
    UnwrappedText hebrew;
    hebrew.update("\u05e9\u05dc\u05d5\u05dd \u05e2\u05d5\u05dc\u05dd", look(), WritingDirection::natural);
    // hebrew is all right to left, so isRightToLeft is true. line starts with Latin words and
    // stays left to right even though it holds Hebrew.
    EXPECT_TRUE(hebrew.isRightToLeft());
    EXPECT_FALSE(line.isRightToLeft());
    // A right-to-left line longer than a piece, and the same line after a key.
    std::string paragraph;
    while (paragraph.size() < 1000) paragraph += "\u05e9\u05dc\u05d5\u05dd \u05e2\u05d5\u05dc\u05dd ";
    UnwrappedText longHebrew;
    longHebrew.update(paragraph, look(), WritingDirection::natural);
    expectLaidOutAtOnce(longHebrew, paragraph);
    // Prepending a letter moves every caret of the long right-to-left line, and they must still
    // match the whole layout.
    paragraph.insert(0, "\u05d0");
    longHebrew.update(paragraph, look(), WritingDirection::natural);
    expectLaidOutAtOnce(longHebrew, paragraph);
}

}  // namespace
}  // namespace velk::gfx
