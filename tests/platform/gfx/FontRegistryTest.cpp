/*
 * Checks how fonts are found and used. Faces are looked up by their exact PostScript or full name,
 * and Font::named and the system fonts carry the family, weight and metrics of the face. Changing
 * traits picks another face of the same family. Registering a file either explains its failure or
 * advances the registry's generation while text measures as before. Preloading on one thread must
 * leave text layout on it and on other threads unchanged.
 */
#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include <velk/gfx/AttributedString.hpp>
#include <velk/gfx/Font.hpp>
#include <velk/gfx/FontRegistry.hpp>

using velk::gfx::Font;
using velk::gfx::FontRegistry;
using velk::gfx::FontWeight;

TEST(FontRegistryTest, FindsOnlyTheExactFace) {
    struct Case {
        const char* name;
        bool found;
        FontWeight weight;
        bool italic;
    } cases[] = {
        {"Inter-Medium", true, FontWeight::medium, false},       // PostScript name
        {"Inter Semi Bold", true, FontWeight::semibold, false},  // full name
        {"Inter-BoldItalic", true, FontWeight::bold, true},
        {"NoSuchFont-Bold", false, {}, false},
        {"inter-medium", false, {}, false},                      // names are exact, case included
        {"Inter", false, {}, false},                             // a family is not a face
        {"", false, {}, false},
    };
    // Lookups are case sensitive and match faces only, so neither a family name nor a lowercased
    // name is found.
    for (const auto& c : cases) {
        auto face = FontRegistry::shared().face(c.name);
        // Asserted so that a face not found is never dereferenced.
        ASSERT_EQ(face.has_value(), c.found) << c.name;
        if (!face) continue;
        EXPECT_EQ(face->family, "Inter") << c.name;
        EXPECT_EQ(face->weight, c.weight) << c.name;
        EXPECT_EQ(face->italic, c.italic) << c.name;
        EXPECT_FALSE(face->file.empty());
    }
}

// A named font keeps its face name and is not a system font. The system font is Inter, and at 26
// points its line height is over 1.9 times the height at 13.
TEST(FontRegistryTest, NamedFontCarriesTheFaceAndSystemFontsUseInter) {
    auto medium = Font::named("Inter-Medium", 15);
    ASSERT_TRUE(medium);
    EXPECT_EQ(medium->faceName(), "Inter-Medium");
    EXPECT_FALSE(medium->isSystem());
    EXPECT_EQ(medium->familyName(), "Inter");
    EXPECT_EQ(medium->weight(), FontWeight::medium);
    EXPECT_EQ(medium->pointSize(), 15);
    EXPECT_FALSE(Font::named("NoSuchFont-Bold", 15));

    Font system = Font::systemFont(13, FontWeight::semibold);
    EXPECT_TRUE(system.isSystem());
    EXPECT_EQ(system.familyName(), "Inter");
    EXPECT_TRUE(system.isBold());
    // Metrics come from the face and grow with the size.
    EXPECT_GT(system.lineHeight(), 13);
    EXPECT_GT(system.withSize(26).lineHeight(), 1.9 * system.lineHeight());
}

// Traits pick a weight within the family and leave the face name empty. Asking for the traits a
// font already has returns an equal font, and a face heavier than bold keeps its weight.
TEST(FontRegistryTest, TraitsChangeTheFaceButKeepTheFamily) {
    Font regular = *Font::named("Inter-Regular", 12);
    Font bold = regular.withTraits(true, false);
    EXPECT_EQ(bold.weight(), FontWeight::bold);
    EXPECT_EQ(bold.familyName(), "Inter");
    EXPECT_TRUE(bold.faceName().empty());
    EXPECT_FALSE(bold.isSystem());
    EXPECT_EQ(regular.withTraits(false, false), regular);
    Font black = *Font::named("Inter-Black", 12);
    EXPECT_EQ(black.withTraits(true, false).weight(), FontWeight::black);  // already heavier than bold
}

TEST(FontRegistryTest, RegisteringSomethingThatIsNotAFontFileExplainsWhy) {
    velk::base::Error error;
    // For a path that does not exist the message quotes the path, while an existing file that is
    // not a font gets "Not a font file".
    EXPECT_FALSE(FontRegistry::shared().registerFontFile("/nonexistent/Font.otf", &error));
    EXPECT_NE(error.description.find("/nonexistent/Font.otf"), std::string::npos);
    EXPECT_FALSE(FontRegistry::shared().registerFontFile("/etc/hostname", &error));
    EXPECT_NE(error.description.find("Not a font file"), std::string::npos);
}

// Registers an installed file: a temporary copy would vanish while fontconfig still lists it.
TEST(FontRegistryTest, RegisteredFileKeepsFacesAndTextWorking) {
    // Re-registers the file of a face that is already installed.
    auto regular = FontRegistry::shared().face("Inter-Regular");
    ASSERT_TRUE(regular);
    velk::gfx::TextAttributes look;
    look.font = *Font::named("Inter-Regular", 14);
    double before = velk::gfx::AttributedString("Registered", look).size().width;

    unsigned generation = FontRegistry::shared().generation();
    velk::base::Error error;
    ASSERT_TRUE(FontRegistry::shared().registerFontFile(regular->file, &error)) << error.description;
    // One successful registration advances the generation by exactly one.
    EXPECT_EQ(FontRegistry::shared().generation(), generation + 1);
    // Text engines reload their font lists and still find the same face.
    EXPECT_TRUE(FontRegistry::shared().face("Inter-Regular"));
    EXPECT_DOUBLE_EQ(velk::gfx::AttributedString("Registered", look).size().width, before);
}

namespace {

// Measures three samples: one medium line, a line that mixes in bold italic accented and CJK text,
// and the same mix wrapped at 60 points.
std::vector<velk::gfx::Size> measureSamples() {
    velk::gfx::TextAttributes medium, bold;
    medium.font = *Font::named("Inter-Medium", 13);
    bold.font = Font::systemFont(17, FontWeight::bold);
    bold.italic = true;
    velk::gfx::AttributedString mixed("Report a bug ", medium);
    mixed.append("Ünïcödé 漢字", bold);
    return {velk::gfx::AttributedString("Feedback", medium).size(), mixed.size(), mixed.boundingSize(60)};
}

}  // namespace

// The text engine readied on the font thread lays the caller's text out exactly as one made there would, while
// other threads lay text out meanwhile; a thread that already lays text out goes on with its own.
TEST(FontRegistryTest, PreloadReadiesTheCallersTextWithoutChangingIt) {
    std::vector<velk::gfx::Size> fresh, readied, busy;
    // Measured on a new thread with no preload, as the baseline.
    std::thread([&] { fresh = measureSamples(); }).join();

    // Lays text out twenty times while the preload runs on another thread.
    std::thread meanwhile([&] {
        for (int round = 0; round < 20; ++round) busy = measureSamples();
    });
    std::thread([&] {
        // Preloads the one font and waits for it to finish, then measures on this same thread.
        FontRegistry::shared().preload([] { return std::vector{*Font::named("Inter-Medium", 13)}; }).wait();
        readied = measureSamples();
    }).join();
    meanwhile.join();
    EXPECT_EQ(readied, fresh);
    EXPECT_EQ(busy, fresh);

    // Here the thread has laid text out before preload() is called with no fonts, and its
    // measurements must not change.
    std::thread([&] {
        const std::vector<velk::gfx::Size> before = measureSamples();
        FontRegistry::shared().preload().wait();
        EXPECT_EQ(measureSamples(), before);
    }).join();
}
