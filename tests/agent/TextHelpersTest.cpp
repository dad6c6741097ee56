/*
 * Table tests for the agent's text helpers: reading pixel sizes with pixelValue, removing tags
 * with stripHTMLTags, turning markup into an attributed string, and looking up MIME types by
 * extension. Each case prints its input on failure so the failing entry can be found.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include <velk/agent/HTMLText.hpp>
#include <velk/agent/MimeType.hpp>
#include <velk/agent/PixelSize.hpp>
#include "support/ConsoleCapture.hpp"

namespace velk {
namespace {

TEST(PixelValueTest, ReadsSizeTexts) {
    // The expectations show a "px" suffix is optional and a single leading sign or an exponent is
    // accepted ("1e2px" gives 100), while "1px0" reads as 10. Leading or inner spaces, "inf", an
    // extra trailing letter and a doubled sign give nullopt.
    const std::pair<const char*, std::optional<double>> cases[] = {
        {"8px", 8},       {"12.5px", 12.5},      {"1px0", 10},           {"0", 0},
        {"px", std::nullopt}, {"8 px", std::nullopt}, {"", std::nullopt},   {" 8px", std::nullopt},
        {"8pxx", std::nullopt}, {"abc", std::nullopt}, {"infpx", std::nullopt}, {"-4px", -4},
        {"+4px", 4},      {"+-4px", std::nullopt}, {"1e2px", 100},
    };
    for (const auto& [text, expected] : cases) {
        EXPECT_EQ(pixelValue(text), expected) << '"' << text << '"';
    }
}

TEST(StripHTMLTagsTest, RemovesTagsOnly) {
    // A tag is a '<' with at least one character before the next '>'; the spaces on both sides of
    // a removed tag stay, as "x < y > z" becoming "x  z" shows.
    const std::pair<const char*, const char*> cases[] = {
        {"<p>Hi <b>there</b></p>", "Hi there"},
        {"a <> b", "a <> b"},             // a tag needs a character inside
        {"x < y > z", "x  z"},
        {"Tom &amp; Jerry<br/>", "Tom &amp; Jerry"},  // entities stay
        {"<a href=\"x\">link</a> <unclosed", "link <unclosed"},
        {"<p>Grüße <i>aus</i> Köln</p>", "Grüße aus Köln"},
        {"", ""},
    };
    for (const auto& [html, expected] : cases) {
        EXPECT_EQ(stripHTMLTags(html), expected) << html;
    }
}

TEST(StripHTMLTagsTest, HandlesLongInputAndStrayBytes) {
    std::string longText;
    // 200000 copies of "<b>x</b>", about 1.6 MB, must strip to 200000 'x' characters.
    for (int i = 0; i < 200000; ++i) {
        longText += "<b>x</b>";
    }
    EXPECT_EQ(stripHTMLTags(longText), std::string(200000, 'x'));
    // The invalid byte inside "<\xff>" still counts as a tag character and is removed; the stray
    // byte after "b" is kept.
    EXPECT_EQ(stripHTMLTags("a<\xff>b\xfe"), "ab\xfe");
}

TEST(HTMLToAttributedStringTest, ImportsMarkup) {
    const std::optional<gfx::AttributedString> text = htmlToAttributedString("<p>Tell us <b>what</b> you think &amp; more</p>");
    ASSERT_TRUE(text);
    EXPECT_EQ(text->string(), "Tell us what you think & more");
    std::string boldText;
    // The runs are scanned rather than offsets checked, so only "what" must fall in a bold run and
    // its neighbours "us" and "you" must not.
    for (const auto& run : text->runs()) {
        if (run.attributes.bold) {
            boldText += run.text;
        }
    }
    EXPECT_NE(boldText.find("what"), std::string::npos);
    EXPECT_EQ(boldText.find("us"), std::string::npos);
    EXPECT_EQ(boldText.find("you"), std::string::npos);
}

TEST(HTMLToAttributedStringTest, AwkwardInputStillImports) {
    // Unclosed, stray, nested and script markup must still yield a value.
    for (const char* html : {"", "plain text", "<b>unclosed <i>nest", "</p></p>", "<<<>>>", "<script>x()</script>ok"}) {
        EXPECT_TRUE(htmlToAttributedString(html)) << html;
    }
}

TEST(HTMLToAttributedStringTest, TextThatIsNotUTF8FailsWithAMessage) {
    testing::ConsoleCapture console;
    // "\xc3\x28" is an invalid UTF-8 sequence, so the import fails and logs the checked prefix.
    EXPECT_FALSE(htmlToAttributedString("<b>\xc3\x28</b>"));
    EXPECT_TRUE(console.contains("Error converting HTML to attributed string: "));
}

TEST(MimeTypeTest, LooksUpByExtension) {
    // Lookup ignores case and directories, reads file addresses, and uses only the last extension,
    // so "tar.gz" is looked up as "gz".
    const std::pair<const char*, const char*> cases[] = {
        {"IMG_1.JPG", "image/jpeg"},
        {"clip.MOV", "video/quicktime"},
        {"notes.tar.gz", "application/octet-stream"},  // only "gz" is looked up
        {"photo.heic", "application/octet-stream"},
        {"README", "application/octet-stream"},
        {"/docs/Report.PDF", "application/pdf"},
        {"file:///tmp/a%20b/voice.m4a", "audio/x-m4a"},
        {"sheet.xlsx", "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet"},
        {"archive.7z", "application/x-7z-compressed"},
        {"bitmap.bmp", "image/x-ms-bmp"},
        {".hidden", "application/octet-stream"},
    };
    for (const auto& [name, expected] : cases) {
        EXPECT_EQ(mimeType(name), expected) << name;
    }
}

TEST(MimeTypeTest, AddressesAndExtensions) {
    EXPECT_EQ(mimeType(*base::URL::parse("https://cdn.example/a/logo.PNG?x=1")), "image/png");
    EXPECT_EQ(mimeType(*base::URL::parse("https://cdn.example/a/")), "application/octet-stream");
    EXPECT_EQ(mimeType(base::URL::fileURL("/tmp/talk.mp3")), "audio/mpeg");
    // attachmentFileType returns the extension as written, "PDF" not "pdf", and "" when only a
    // directory name holds a dot.
    EXPECT_EQ(attachmentFileType("Report.PDF"), "PDF");
    EXPECT_EQ(attachmentFileType("/a.b/noext"), "");
}

TEST(MimeTypeTest, TableHasEveryExtensionOnceInLowerCase) {
    const auto& table = mimeTypeTable();
    // 94 entries; keys contain no ASCII upper-case letter, which case-insensitive lookup relies
    // on, and every type contains a '/'.
    EXPECT_EQ(table.size(), 94u);
    for (const auto& [extension, type] : table) {
        for (char c : extension) {
            EXPECT_FALSE(c >= 'A' && c <= 'Z') << extension;
        }
        EXPECT_NE(type.find('/'), std::string_view::npos) << extension;
    }
}

}  // namespace
}  // namespace velk
