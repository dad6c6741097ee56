/*
 * Checks that ConfigurationDocument reads each key of a parsed JSON configuration by type. A value
 * of the expected JSON type is returned as is. A missing key, or one of another type, yields that
 * accessor's default: empty text, nullopt, false, an empty list, or 2 for the video length. The
 * first test reads one full document through every accessor, including feedbackTypes, which turns
 * the server's kind names into kind words and settings keys. The second runs the same accessors
 * over an empty object and over a document whose keys all hold the wrong type.
 */
#include <gtest/gtest.h>

#include <velk/agent/ConfigurationDocument.hpp>

namespace velk {
namespace {

using base::Value;

TEST(ConfigurationDocumentTest, ReadsAFullDocument) {
    const ConfigurationDocument document(Value::parse(R"({
        "enabledTechnology": ["android", "iosSwift"],
        "localeString": {"velk_ok_button_title": "OK", "velk_main_button_text": 3},
        "widgetLookAndFeel": {"bgColor": "#112233", "fgColor": 7},
        "showNPSPage": true,
        "videoAudioMaxDuration": 5,
        "feedbackTypes": ["BUGS", "feedback", "FEEDBACK", "OTHER", "FEATURE_REQUEST"],
        "feedbackSettings": {"thanksMsg": "Thanks!", "reqEmail": 1, "reqRating": 0, "enableScreenshot": true},
        "bugSettings": {"thanksMsg": 12},
        "branding": {"branding-velk-primary_btn-border-radius": "8px"},
        "title": "Help us", "logo": "https://cdn.example/logo.png", "bannerText": "<b>Hi</b>",
        "requireEmail": 1.0, "uploadFileMaxSize": 10, "captureSystemDetails": true
    })"));

    EXPECT_FALSE(document.isEmpty());
    EXPECT_EQ(document.enabledTechnology(), (std::vector<std::string>{"android", "iosSwift"}));
    ASSERT_TRUE(document.localeString());
    EXPECT_EQ(ConfigurationDocument::localizedText(*document.localeString(), "velk_ok_button_title"), "OK");
    // A present key whose value is a number gives "", the same as the missing key on the next
    // line.
    EXPECT_EQ(ConfigurationDocument::localizedText(*document.localeString(), "velk_main_button_text"), "");
    EXPECT_EQ(ConfigurationDocument::localizedText(*document.localeString(), "missing"), "");
    EXPECT_EQ(document.lookAndFeelColor(ConfigurationDocument::kBgColor), "#112233");
    EXPECT_EQ(document.lookAndFeelColor(ConfigurationDocument::kFgColor), "");  // not text
    EXPECT_TRUE(document.showNPSPage());
    EXPECT_DOUBLE_EQ(document.videoAudioMaxDurationMinutes(), 5);

    // Exact, case-sensitive words, in the server's order.
    const auto kinds = document.feedbackTypes();
    // Five names give three kinds: lower-case "feedback" and the unknown "OTHER" match no kind and
    // are dropped.
    ASSERT_EQ(kinds.size(), 3u);
    EXPECT_EQ(kinds[0].kindWord, "reportBug");
    EXPECT_EQ(kinds[1].kindWord, "feedback");
    EXPECT_EQ(kinds[2].kindWord, "featureFeedback");
    EXPECT_EQ(kinds[2].settingsKey, "featureReqSettings");

    // thanksMessage finds the kind word's settings object ("feedback" gives feedbackSettings) and
    // returns its thanksMsg only when that value is text.
    EXPECT_EQ(document.thanksMessage("feedback"), "Thanks!");
    EXPECT_EQ(document.thanksMessage("reportBug"), "");        // not text
    EXPECT_EQ(document.thanksMessage("featureFeedback"), "");  // no settings
    EXPECT_EQ(document.thanksMessage("Feedback"), "");         // no such kind
    // wholeNumberFlag reads 1 as true and 0 as false. An absent key gives nullopt rather than
    // false, so "not set" stays distinct from "off".
    EXPECT_EQ(ConfigurationDocument::wholeNumberFlag(document.feedbackSettings(), ConfigurationDocument::kReqEmail), true);
    EXPECT_EQ(ConfigurationDocument::wholeNumberFlag(document.feedbackSettings(), ConfigurationDocument::kReqRating), false);
    EXPECT_EQ(ConfigurationDocument::wholeNumberFlag(document.feedbackSettings(), ConfigurationDocument::kReqCategory),
              std::nullopt);
    EXPECT_EQ(document.brandingText(ConfigurationDocument::kBrandingPrimaryButtonBorderRadius), "8px");
    EXPECT_EQ(document.title(), "Help us");
    EXPECT_EQ(document.subtitle(), "");
    EXPECT_EQ(document.logo(), "https://cdn.example/logo.png");
    EXPECT_EQ(document.bannerText(), "<b>Hi</b>");
    // A numeric 1.0 counts as true, while the string "1" in the next test gives nullopt.
    EXPECT_EQ(document.requireEmail(), true);
    EXPECT_EQ(document.uploadFileMaxSize(), 10);
    EXPECT_TRUE(document.captureSystemDetails());
}

TEST(ConfigurationDocumentTest, MissingOrMistypedKeysGiveTheirDefaults) {
    // Both documents must fall back the same way. The second has a wrong type for every key, for
    // example the string "5" for the duration and a bare string for feedbackTypes.
    for (const char* json : {"{}", R"({"enabledTechnology": ["iosSwift", 3], "localeString": [], "showNPSPage": 1,
                                      "videoAudioMaxDuration": "5", "feedbackTypes": "FEEDBACK",
                                      "widgetLookAndFeel": "x", "branding": [], "requireEmail": "1",
                                      "uploadFileMaxSize": 2.5, "captureSystemDetails": "yes"})"}) {
        const ConfigurationDocument document(Value::parse(json));
        // One non-text element (3) makes the whole list nullopt rather than a filtered list.
        EXPECT_EQ(document.enabledTechnology(), std::nullopt) << json;
        EXPECT_EQ(document.localeString(), std::nullopt) << json;
        EXPECT_FALSE(document.showNPSPage()) << json;
        // 2 minutes is the duration used when videoAudioMaxDuration is missing or not a number.
        EXPECT_DOUBLE_EQ(document.videoAudioMaxDurationMinutes(), 2) << json;
        EXPECT_TRUE(document.feedbackTypes().empty()) << json;
        EXPECT_EQ(document.lookAndFeelColor(ConfigurationDocument::kBgColor), "") << json;
        EXPECT_EQ(document.brandingText(ConfigurationDocument::kBrandingAgentBg), "") << json;
        EXPECT_EQ(document.requireEmail(), std::nullopt) << json;
        EXPECT_EQ(document.uploadFileMaxSize(), std::nullopt) << json;
        EXPECT_FALSE(document.captureSystemDetails()) << json;
        // feedbackSettings still returns an object when the key is absent, so wholeNumberFlag can
        // read from it directly.
        EXPECT_TRUE(document.feedbackSettings().is_object()) << json;
    }
    // A default-built document and one built from a non-object value (an array) both count as
    // empty.
    EXPECT_TRUE(ConfigurationDocument().isEmpty());
    EXPECT_TRUE(ConfigurationDocument(Value::parse("[1]")).isEmpty());
}

}  // namespace
}  // namespace velk
