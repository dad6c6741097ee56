#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>

#include <velk/gfx/AttributedString.hpp>
#include <velk/gfx/WrappedText.hpp>

namespace velk::gfx {
namespace {

constexpr double kWidth = 300;
constexpr double kAll = std::numeric_limits<double>::infinity();

TextAttributes look() {
    TextAttributes attributes;
    attributes.font = *Font::named("Inter-Regular", 15);
    return attributes;
}

bool insideCharacter(const std::string& text, std::size_t at) {
    return at > 0 && at < text.size() &&
           ((static_cast<unsigned char>(text[at]) & 0xC0) == 0x80 || (text[at - 1] == '\r' && text[at] == '\n'));
}

// Every caret of the part where the text laid out at once puts it, and the same height.
void expectLaidOutAtOnce(WrappedText& wrapped, const std::string& text, std::size_t from, std::size_t to,
                         const TextOptions& options = {}) {
    const AttributedString whole(text.substr(from, to - from), look());
    for (std::size_t at = from; at <= to; ++at) {
        if (insideCharacter(text, at)) continue;
        const Rect expected = whole.isEmpty() ? Rect{0, 0, 0, look().font.lineHeight()}
                                              : whole.caretRect(at - from, kWidth, options);
        const Rect caret = wrapped.caretRect(at);
        ASSERT_NEAR(caret.minY(), expected.minY(), 0.01) << "byte " << at;
        ASSERT_NEAR(caret.minX(), expected.minX(), 0.01) << "byte " << at;
    }
    const double height = whole.isEmpty() ? look().font.lineHeight() : whole.boundingSize(kWidth, options).height;
    EXPECT_NEAR(wrapped.height(), height, 0.01);
}

std::string sentences(std::size_t bytes) {
    static const char* const kWords[] = {"the", "report", "form", "keeps", "what", "a", "person", "typed,", "and",
                                         "extraordinarily", "long", "words", "wrap", "too."};
    std::string text;
    for (std::size_t i = 0; text.size() < bytes; ++i) text += std::string(kWords[(i * 7) % std::size(kWords)]) + " ";
    return text;
}

std::string blob(std::size_t bytes, const char* alphabet) {
    std::string text(bytes, ' ');
    const std::size_t letters = std::char_traits<char>::length(alphabet);
    std::uint32_t state = 7;
    for (char& c : text) {
        state = state * 1664525 + 1013904223;
        c = alphabet[(state >> 16) % letters];
    }
    return text;
}

// Edits of every kind at pseudo-random places, each followed by the layout a key's frame makes: the lines after an
// edit that do not meet the old ones are joined on below what shows, then settled as the carets are asked for.
TEST(WrappedTextTest, EditedLinesBreakAsTheTextLaidOutAtOnce) {
    struct Case {
        const char* what;
        std::string text;
    };
    const Case cases[] = {
        {"paragraphs", sentences(700) + "\n" + sentences(300) + "\n\n" + sentences(500) + "\n"},
        {"an unbroken word", blob(1500, "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/")},
        {"digits of one width", blob(1500, "0123456789")},
        {"line breaks of every kind", "first\r\nsecond\rthird\u2029fourth\n\n" + sentences(400)},
        {"right to left among others", "\u05e9\u05dc\u05d5\u05dd \u05e2\u05d5\u05dc\u05dd " + sentences(200) +
                                           "\n123 456\n" + sentences(300) + " \u05e9\u05dc\u05d5\u05dd"},
    };
    const std::string inserts[] = {"x", "\n", "wordy ", "", "\u00e9t\u00e9", " "};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string text = c.text;
        WrappedText wrapped;
        wrapped.update(text, 0, text.size(), look(), kWidth, {}, kAll);
        expectLaidOutAtOnce(wrapped, text, 0, text.size());
        std::uint32_t state = 99;
        for (int edit = 0; edit < 24; ++edit) {
            state = state * 1664525 + 1013904223;
            std::size_t at = (state >> 8) % (text.size() + 1);
            while (insideCharacter(text, at)) --at;
            std::size_t removed = edit % 4 == 3 ? std::min<std::size_t>(text.size() - at, 1 + (state >> 4) % 60) : 0;
            while (insideCharacter(text, at + removed)) ++removed;
            text.replace(at, removed, inserts[edit % std::size(inserts)]);
            wrapped.update(text, 0, text.size(), look(), kWidth, {}, edit % 2 == 0 ? 0 : kAll);
            SCOPED_TRACE(edit);
            expectLaidOutAtOnce(wrapped, text, 0, text.size());
            if (HasFatalFailure()) return;
        }
    }
}

// A part of a longer text moves with the caret: starting where a line laid out already starts, it keeps the lines;
// either way its lines are those of the part laid out at once.
TEST(WrappedTextTest, APartThatMovesBreaksAsItselfLaidOutAtOnce) {
    const std::string text = blob(6000, "abcdefghijklmnopqrstuvwxyz") + "\n" + sentences(3000);
    WrappedText wrapped;
    for (std::size_t from : {0, 500, 1000, 700, 4000, 5990, 6500, 6100}) {
        SCOPED_TRACE(from);
        from = wrapped.lineStart(from);
        const std::size_t to = std::min(text.size(), from + 2000);
        wrapped.update(text, from, to, look(), kWidth, {}, kAll);
        expectLaidOutAtOnce(wrapped, text, from, to);
    }
}

// A key in a long paragraph lays out a few lines, not the paragraph: what shows, and no more.
TEST(WrappedTextTest, AnEditLaysOutTheLinesAroundItAndWhatShows) {
    const std::size_t lineBytes = 60;  // more than a line holds
    for (const std::string& text : {sentences(8000), blob(8000, "0123456789")}) {
        std::string edited = text;
        WrappedText wrapped;
        wrapped.update(edited, 0, edited.size(), look(), kWidth, {}, kAll);
        const double caretTop = wrapped.caretRect(4000).minY();
        for (int key = 0; key < 5; ++key) {
            edited.erase(4000 - key, 1);
            const std::size_t before = AttributedString::bytesLaidOut();
            // Five lines show below the caret.
            wrapped.update(edited, 0, edited.size(), look(), kWidth, {}, caretTop + 5 * look().font.lineHeight());
            EXPECT_LT(AttributedString::bytesLaidOut() - before, 10 * lineBytes);
        }
        expectLaidOutAtOnce(wrapped, edited, 0, edited.size());
    }
}

}  // namespace
}  // namespace velk::gfx
