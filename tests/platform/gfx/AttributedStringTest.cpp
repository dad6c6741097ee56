/*
 * Tests AttributedString, text made of runs that each carry TextAttributes: appending, HTML
 * import, and measuring and caret placement. fromHTML starts each run from the given base look and
 * adds bold, italic, underline, links or heading sizes from tags. It collapses whitespace, turns
 * blocks and breaks into newlines, writes list markers, drops scripts, styles and comments, and
 * decodes entities. Deep nesting and long markup are bounded so that every word survives while
 * indentation and styling stop growing.
 */
#include <gtest/gtest.h>

#include <string>

#include <velk/gfx/AttributedString.hpp>

using velk::gfx::AttributedString;
using velk::gfx::Color;
using velk::gfx::Font;
using velk::gfx::LineBreakMode;
using velk::gfx::TextAttributes;
using velk::gfx::TextOptions;
using velk::gfx::WritingDirection;

namespace {

// The base look every test compares runs against. The font is looked up by name and dereferenced,
// so that font must be available.
TextAttributes baseLook() {
    TextAttributes look;
    look.font = *Font::named("Inter-Regular", 14);
    look.color = Color::gray();
    return look;
}

// The run holding `word`.
const AttributedString::Run* runWith(const AttributedString& text, const std::string& word) {
    for (const auto& run : text.runs())
        if (run.text.find(word) != std::string::npos) return &run;
    return nullptr;
}

}  // namespace

// Adjacent appends with equal attributes join into one run, and an empty append adds nothing, so
// the four appends leave two runs.
TEST(AttributedStringTest, AppendMergesEqualRuns) {
    TextAttributes bold = baseLook();
    bold.bold = true;
    AttributedString text("Hello", baseLook());
    text.append(", ", baseLook());
    text.append("world", bold);
    text.append("", baseLook());
    ASSERT_EQ(text.runs().size(), 2u);
    EXPECT_EQ(text.string(), "Hello, world");
    EXPECT_EQ(text.length(), 12u);
    EXPECT_EQ(text.runs()[1].text, "world");
}

// Outside pre, whitespace collapses to single spaces and is trimmed. Adjacent blocks give one
// newline between them and empty blocks none, and a trailing br adds nothing. &copy works without
// its semicolon, while unknown entities and stray angle brackets stay as written. Unordered items
// get a bullet, ordered ones a number, and nested lists four spaces of indent; invalid UTF-8
// becomes a replacement character.
TEST(AttributedStringTest, HTMLImportOfAwkwardInput) {
    struct Case {
        const char* html;
        const char* text;
    } cases[] = {
        {"", ""},
        {"Hello", "Hello"},
        {"  lots   of\n\n  spaces\t ", "lots of spaces"},
        {"<p>One</p><p>Two</p>", "One\nTwo"},
        {"text<p>para</p>tail", "text\npara\ntail"},
        {"<div><div>nested</div></div><div>block</div>", "nested\nblock"},
        {"a<br>b", "a\nb"},
        {"a<br><br>b", "a\n\nb"},
        {"a<br/>", "a"},
        {"<p></p><p>  </p>", ""},
        {"Tom &amp; Jerry &lt;3 &quot;x&quot; &#169; &copy &unknown;", "Tom & Jerry <3 \"x\" \u00a9 \u00a9 &unknown;"},
        {"<b>unclosed <i>nested", "unclosed nested"},
        {"a</b>b</p>", "ab"},
        {"<span>a</span><span>b</span> <span>c</span>", "ab c"},
        {"<ul><li>One<li>Two</ul>", "\u2022 One\n\u2022 Two"},
        {"<ol><li>a</li><li>b<ol><li>c</li></ol></li></ol>", "1. a\n2. b\n    1. c"},
        {"<script>alert(1)</script><style>p{}</style>ok<!-- hidden -->", "ok"},
        {"<html><head><title>T</title></head><body>Body</body></html>", "Body"},
        {"<pre>a  b\n c</pre>", "a  b\n c"},
        {"<", "<"},
        {"x < y > z", "x < y > z"},
        {"<h1>Title</h1>Text", "Title\nText"},
        {"a\xff" "b", "a\uFFFD" "b"},  // invalid UTF-8
    };
    for (const auto& c : cases) EXPECT_EQ(AttributedString::fromHTML(c.html, baseLook()).string(), c.text) << c.html;
}

// A server's text can nest without end: deep elements keep their words and breaks, and the work stays linear.
TEST(AttributedStringTest, HTMLImportOfDeepNestingKeepsEveryWord) {
    // Each case opens 10000 levels with a word at each, then closes them all or leaves them open.
    // Every "w" must survive, and the output must be shorter than the input, which fails if
    // markers or indentation grow with the depth.
    constexpr int kLevels = 10000;
    struct Case {
        const char* name;
        const char* open;
        const char* close;
    } cases[] = {
        {"lists", "<ul><li>", "</li></ul>"},
        {"tables", "<table><tr><td>", "</td></tr></table>"},
        {"blocks", "<div>", "</div>"},
        {"styles", "<b><i>", "</i></b>"},
        {"unclosed", "<ol><li><p><span>", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string html;
        for (int i = 0; i < kLevels; ++i) html += std::string(c.open) + "w ";
        for (int i = 0; i < kLevels; ++i) html += c.close;
        const std::string text = AttributedString::fromHTML(html, baseLook()).string();
        std::size_t words = 0;
        for (std::size_t at = text.find('w'); at != std::string::npos; at = text.find('w', at + 1)) ++words;
        EXPECT_EQ(words, static_cast<std::size_t>(kLevels));
        EXPECT_LT(text.size(), html.size()) << "the markers and indents stop growing with the depth";
    }
    // Siblings are not nesting: a long list of unclosed items keeps every marker.
    std::string items = "<ul>";
    // The 500 unclosed items are taken as siblings rather than deeper levels, so each keeps its
    // bullet.
    for (int i = 0; i < 500; ++i) items += "<li>item";
    const std::string list = AttributedString::fromHTML(items, baseLook()).string();
    std::size_t markers = 0;
    for (std::size_t at = list.find("\u2022 item"); at != std::string::npos; at = list.find("\u2022 item", at + 1)) ++markers;
    EXPECT_EQ(markers, 500u);
}

// Styled runs are what laying a text out costs: past a budget of markup the words are kept whole and unstyled.
TEST(AttributedStringTest, HTMLImportOfALongStyledTextKeepsEveryWordButStopsStyling) {
    // Each of the 100000 lines carries three styled runs. Once the markup budget is spent the rest
    // stays as plain text, so there are fewer runs than a fifth of the words, the first run is
    // still bold and the last has the base look.
    constexpr std::size_t kWords = 100000;
    std::string html;
    for (std::size_t i = 0; i < kWords; ++i) html += "<b>w</b><i>o</i>rd<br>";
    const AttributedString text = AttributedString::fromHTML(html, baseLook());
    const std::string plain = text.string();
    std::size_t words = 0;
    for (std::size_t at = plain.find("word"); at != std::string::npos; at = plain.find("word", at + 1)) ++words;
    EXPECT_EQ(words, kWords);
    EXPECT_LT(text.runs().size(), kWords / 5) << "not one run per tag";
    ASSERT_FALSE(text.runs().empty());
    EXPECT_TRUE(text.runs().front().attributes.bold);
    EXPECT_EQ(text.runs().back().attributes, baseLook());
}

// Nested tags add up, so "both" is bold and italic, and underline keeps the base color. A link
// gets its href, an underline and a color of its own, and h2 gives bold text at 21 points, one and
// a half times the base 14.
TEST(AttributedStringTest, HTMLImportStylesRunsFromTheBase) {
    auto text = AttributedString::fromHTML(
        "Plain <b>bold <i>both</i></b> <u>under</u> <a href=\"https://example.test/x\">link</a> <h2>head</h2>", baseLook());
    const auto* plain = runWith(text, "Plain");
    const auto* bold = runWith(text, "bold");
    const auto* both = runWith(text, "both");
    const auto* under = runWith(text, "under");
    const auto* link = runWith(text, "link");
    const auto* head = runWith(text, "head");
    ASSERT_TRUE(plain && bold && both && under && link && head);
    EXPECT_EQ(plain->attributes, baseLook());
    EXPECT_TRUE(bold->attributes.bold);
    EXPECT_FALSE(bold->attributes.italic);
    EXPECT_TRUE(both->attributes.bold && both->attributes.italic);
    EXPECT_TRUE(under->attributes.underline);
    EXPECT_EQ(under->attributes.color, Color::gray());
    EXPECT_EQ(link->attributes.link, "https://example.test/x");
    EXPECT_EQ(link->text, "link");  // the spaces around it are not part of the link
    EXPECT_TRUE(link->attributes.underline);
    EXPECT_NE(link->attributes.color, Color::gray());
    EXPECT_TRUE(head->attributes.bold);
    EXPECT_EQ(head->attributes.font.pointSize(), 21);
    EXPECT_EQ(head->attributes.effectiveFont().weight(), velk::gfx::FontWeight::bold);
}

// Text cut out of a paragraph is laid out in the direction given for its first paragraph; the next paragraph takes
// its own from its text.
TEST(AttributedStringTest, TheFirstParagraphTakesTheGivenDirection) {
    // hebrew.size() + 1 is the byte offset just past the newline, the start of the second
    // paragraph. That paragraph stays right to left even when left to right is given, because only
    // the first paragraph takes the given direction.
    const std::string hebrew = "\u05E9\u05DC\u05D5\u05DD \u05E2\u05D5\u05DC\u05DD";
    const AttributedString text(hebrew + "\n" + hebrew, baseLook());
    const double width = 300;
    TextOptions given;
    given.direction = WritingDirection::leftToRight;
    // Hebrew alone is a right-to-left paragraph, laid out from the right edge.
    EXPECT_GT(text.caretRect(0, width).minX(), width / 2);
    EXPECT_LT(text.caretRect(0, width, given).minX(), width / 2);
    EXPECT_GT(text.caretRect(hebrew.size() + 1, width, given).minX(), width / 2);
    // The mark is drawn in no other font than the text's, so the line keeps its height.
    EXPECT_NEAR(text.boundingSize(width, given).height, text.boundingSize(width).height, 1);
}

// An empty string measures zero, one unwrapped line is one line height, and narrower widths wrap
// into more lines without ever passing the width.
TEST(AttributedStringTest, MeasuringGrowsWithTextAndNarrowerWidths) {
    AttributedString empty;
    EXPECT_EQ(empty.size(), (velk::gfx::Size{0, 0}));

    AttributedString text("The quick brown fox jumps over the lazy dog again and again", baseLook());
    auto line = text.size();
    double lineHeight = baseLook().font.lineHeight();
    EXPECT_GT(line.width, 200);
    EXPECT_NEAR(line.height, lineHeight, 1);

    auto wide = text.boundingSize(line.width + 1);
    auto narrow = text.boundingSize(150);
    auto narrower = text.boundingSize(80);
    EXPECT_NEAR(wide.height, line.height, 0.01);
    EXPECT_GT(narrow.height, wide.height);
    EXPECT_GT(narrower.height, narrow.height);
    EXPECT_LE(narrow.width, 150);
    EXPECT_LE(narrower.width, 80);

    // A line limit stops the height, with or without truncation.
    for (auto mode : {LineBreakMode::byWordWrapping, LineBreakMode::byTruncatingTail}) {
        auto two = text.boundingSize(80, TextOptions{{}, 2, mode});
        EXPECT_NEAR(two.height, 2 * lineHeight, 1) << int(mode);
        EXPECT_LE(two.width, 80);
    }
    // Explicit breaks count as lines too.
    AttributedString lines("a\nb\nc", baseLook());
    // Three explicit lines measure three line heights with no width given; with a limit of 2, only
    // two count.
    EXPECT_NEAR(lines.size().height, 3 * lineHeight, 1);
    EXPECT_NEAR(lines.boundingSize(100, TextOptions{{}, 2, LineBreakMode::byTruncatingTail}).height, 2 * lineHeight, 1);

    // Bigger and bolder text is wider.
    TextAttributes big = baseLook();
    big.font = big.font.withSize(28);
    // Doubling the size from 14 to 28 must more than 1.8-fold the width, a margin below exactly
    // twice.
    EXPECT_GT(AttributedString("Hello", big).size().width, 1.8 * AttributedString("Hello", baseLook()).size().width);
}
