/*
 * Checks the sample configuration the dev server hands out. One test walks every key the agent
 * reads and checks each value's kind. The other checks that each text colour has enough contrast
 * against the background it is drawn on. hasKind turns a Kind into a test on one value, and
 * expectKeys applies it to a list of keys, reporting each lacking key by name and place so that
 * one run lists every gap. luminance feeds the contrast test, which reads its colours straight
 * from the "branding" and "widgetLookAndFeel" dictionaries.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <regex>
#include <string>

#include "devserver/DevServer.hpp"

namespace velk::devserver {
namespace {

// wholeFlag is an integer 0 or 1, kept apart from flag: a JSON true does not pass wholeFlag, and a
// 1 does not pass flag.
enum class Kind { text, colour, size, flag, wholeFlag, number, texts, dict, categories };

// Each case first rejects a value of the wrong JSON type, so a string "1" fails wholeFlag. Each is
// also stricter than type alone: text must be non-empty, number above zero (0 fails), texts a
// non-empty list of strings, colour exactly "#" and six hex digits ("#fff" fails), and size digits
// or dots then "px" ("8px" passes, "8 px" does not).
bool hasKind(const base::Value& value, Kind kind) {
    switch (kind) {
    case Kind::text: return value.is_string() && !value.get<std::string>().empty();
    case Kind::colour: return value.is_string() && std::regex_match(value.get<std::string>(), std::regex("#[0-9A-Fa-f]{6}"));
    case Kind::size: return value.is_string() && std::regex_match(value.get<std::string>(), std::regex("[0-9.]+px"));
    case Kind::flag: return value.is_boolean();
    case Kind::wholeFlag: return value.is_number_integer() && (value == 0 || value == 1);
    case Kind::number: return value.is_number() && value.get<double>() > 0;
    case Kind::texts: return base::asListOfTexts(value).has_value() && !value.empty();
    case Kind::dict: return value.is_object();
    case Kind::categories:
        // Each category needs a non-empty "name" and a non-empty list of "feedbacks". A missing
        // member defaults to a null Value, which no kind accepts, so it fails rather than
        // throwing.
        return value.is_array() && !value.empty() && std::ranges::all_of(value, [](const base::Value& category) {
                   return hasKind(category.value("name", base::Value()), Kind::text) &&
                          hasKind(category.value("feedbacks", base::Value()), Kind::texts);
               });
    }
    // Reached only for a value outside the enumerators, since every case above returns.
    return false;
}

// The contains check short-circuits, so dict[key] is looked up only for keys that are present.
// EXPECT_TRUE rather than an assertion keeps the loop going, so every lacking key is reported.
void expectKeys(const base::Value& dict, const std::string& where, std::initializer_list<std::pair<const char*, Kind>> keys) {
    for (const auto& [key, kind] : keys) {
        EXPECT_TRUE(dict.contains(key) && hasKind(dict[key], kind)) << where << " lacks a usable \"" << key << "\"";
    }
}

TEST(SampleConfigTest, HoldsEveryKeyTheAgentReadsWithItsKind) {
    // sampleConfig is called on the class, so no server is started for these checks.
    auto config = DevServer::sampleConfig();
    ASSERT_TRUE(config.is_object());
    expectKeys(config, "top level",
               {{"enabledTechnology", Kind::texts}, {"localeString", Kind::dict}, {"widgetLookAndFeel", Kind::dict},
                {"showNPSPage", Kind::flag}, {"videoAudioMaxDuration", Kind::number}, {"feedbackTypes", Kind::texts},
                {"feedbackSettings", Kind::dict}, {"bugSettings", Kind::dict}, {"featureReqSettings", Kind::dict},
                {"branding", Kind::dict}, {"title", Kind::text}, {"subtitle", Kind::text}, {"logo", Kind::text},
                {"bannerText", Kind::text}, {"requireEmail", Kind::wholeFlag}, {"uploadFileMaxSize", Kind::number},
                {"captureSystemDetails", Kind::flag}});
    // Beyond their kinds, the sample must have the NPS page switched on and list "iosSwift" among
    // its technologies.
    EXPECT_EQ(config["showNPSPage"], true);
    auto technologies = *base::listOfTexts(config, "enabledTechnology");
    EXPECT_NE(std::ranges::find(technologies, "iosSwift"), technologies.end());
    // The feedback types must match in this exact order, not just be present.
    EXPECT_EQ(*base::listOfTexts(config, "feedbackTypes"), (std::vector<std::string>{"FEEDBACK", "BUGS", "FEATURE_REQUEST"}));

    expectKeys(config["widgetLookAndFeel"], "widgetLookAndFeel",
               {{"bgColor", Kind::colour}, {"fgColor", Kind::colour}, {"position", Kind::text},
                {"branding-velk-primary-button-bg", Kind::colour}, {"branding-velk-popup-dialog-card-bg", Kind::colour}});

    // The three settings dictionaries share these keys; the loop passes each dictionary's name so
    // a failure says which one lacks the key.
    for (const char* kind : {"feedbackSettings", "bugSettings", "featureReqSettings"}) {
        expectKeys(config[kind], kind,
                   {{"title", Kind::text}, {"tooltip", Kind::text}, {"defaultScreenshot", Kind::flag},
                    {"thanksMsg", Kind::text}, {"reqEmail", Kind::wholeFlag}, {"reqDisplayEmail", Kind::flag},
                    {"reqCategory", Kind::wholeFlag}, {"reqComments", Kind::wholeFlag}, {"reqRating", Kind::wholeFlag},
                    {"categoryHeading", Kind::text}, {"generalCommentsHeading", Kind::text}, {"dialogMsg", Kind::text},
                    {"categories", Kind::categories}});
    }
    // These keys are checked only on feedbackSettings, on top of the shared ones above.
    expectKeys(config["feedbackSettings"], "feedbackSettings",
               {{"ratingHeading", Kind::text}, {"stdFeedbackHeading", Kind::text}, {"type", Kind::text},
                {"enableScreenshot", Kind::flag}, {"enableScreenRecording", Kind::flag},
                {"enableAudioRecording", Kind::flag}, {"enableFileAttachment", Kind::flag}});

    // The colours checked here are read by the contrast test below, which relies on the "#RRGGBB"
    // form that Kind::colour enforces.
    expectKeys(config["branding"], "branding",
               {{"branding-velk-popup-dialog-agent-bg", Kind::colour},
                {"branding-velk-popup-dialog-main-title", Kind::colour},
                {"branding-velk-popup-dialog-main-subtitle", Kind::colour},
                {"branding-velk-popup-dialog-card-title", Kind::colour},
                {"branding-velk-popup-dialog-card-subtitle", Kind::colour},
                {"branding-velk-popup-dialog-card-bg", Kind::colour},
                {"branding-velk-popup-dialog-card-title-font-family", Kind::text},
                {"branding-velk-card-border-color", Kind::colour},
                {"branding-velk-card-border-radius", Kind::size},
                {"branding-velk-input-label-color", Kind::colour},
                {"branding-velk-input-field-bg-color", Kind::colour},
                {"branding-velk-input-field-text-color", Kind::colour},
                {"branding-velk-input-border-color", Kind::colour},
                {"branding-velk-input-border-radius", Kind::size},
                {"branding-velk-primary-button-bg", Kind::colour},
                {"branding-velk-primary-button-border-color", Kind::colour},
                {"branding-velk-primary-button-text-color", Kind::colour},
                {"branding-velk-primary_btn-border-radius", Kind::size},
                {"branding-velk-attachment-helper-color", Kind::colour},
                {"branding-velk-selected-star-color", Kind::colour},
                {"branding-velk-unselected-star-color", Kind::colour}});

    auto texts = config["localeString"];
    for (const char* key :
         {"velk_main_button_text", "velk_main_title", "velk_subtitle_text", "velk_email_field_title_optional",
          "velk_feedback_email_field_title_required", "velk_feedback_email_field_placeholder",
          "velk_feedback_general_comments_title", "velk_feedback_general_comments_title_required",
          "velk_feedback_general_comments_placeHolder", "velk_feedback_rating_title",
          "velk_feedback_attachment_help_title", "velk_screenshot_title", "velk_video_recording_title",
          "velk_audio_recording_title", "attachFile_title", "velk_submit_button_title",
          "velk_feedback_rating_alert_error", "velk_feedback_email_empty_error", "velk_feedback_email_alert_error",
          "velk_feedback_comment_alert_error", "velk_audio_recording_alert_error", "velk_api_exception_error",
          "velk_ok_button_title", "velk_recording_permission_alert_settings_title", "cancel_button_title",
          "velk_successfull_submission_text", "velk_feedback_successfull_submission_subtitle",
          "velk_take_screenshot_title", "velk_back_button_title", "velk_start_recording_title",
          "velk_stop_recording_title"}) {
        // Each message key the agent shows must have a non-empty text.
        EXPECT_TRUE(texts.contains(key) && hasKind(texts[key], Kind::text)) << "localeString lacks \"" << key << "\"";
    }
}

// Relative luminance of a "#RRGGBB" colour, as contrast ratios are computed.
double luminance(const std::string& hex) {
    // Each channel takes two hex digits from the given offset, scales them to 0..1 and linearises
    // them: small values are divided by 12.92, and the rest follow the 2.4 power curve. For
    // example, 0x80 gives 128/255≈0.502, then ((0.502+0.055)/1.055)^2.4≈0.216.
    const auto channel = [&hex](std::size_t at) {
        const double c = std::stoi(hex.substr(at, 2), nullptr, 16) / 255.0;
        return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    // The weights sum to 1, so white gives 1 and black gives 0; #808080 gives about 0.216, since
    // all three channels match.
    return 0.2126 * channel(1) + 0.7152 * channel(3) + 0.0722 * channel(5);
}

// Each text colour against the colour it is drawn on in the screens: the headers of the form and the chooser,
// the audio dialog's and the pop-up list's title bands, the cards, the fields and the buttons.
TEST(SampleConfigTest, EveryTextReadsOnItsBackground) {
    auto config = DevServer::sampleConfig();
    const base::Value& brand = config["branding"];
    const base::Value& look = config["widgetLookAndFeel"];
    // References into config, which outlives the loop. Each row names the dictionary and key of a
    // text colour and of the background it sits on.
    const struct {
        const base::Value& textIn;
        const char* text;
        const base::Value& backgroundIn;
        const char* background;
    } pairs[] = {
        {brand, "branding-velk-popup-dialog-main-title", look, "branding-velk-primary-button-bg"},
        {brand, "branding-velk-popup-dialog-main-subtitle", look, "branding-velk-primary-button-bg"},
        {brand, "branding-velk-popup-dialog-main-title", look, "bgColor"},
        {brand, "branding-velk-popup-dialog-main-subtitle", look, "bgColor"},
        {brand, "branding-velk-popup-dialog-main-title", brand, "branding-velk-primary-button-bg"},
        {brand, "branding-velk-popup-dialog-main-subtitle", brand, "branding-velk-primary-button-bg"},
        {brand, "branding-velk-popup-dialog-card-title", brand, "branding-velk-popup-dialog-card-bg"},
        {brand, "branding-velk-popup-dialog-card-subtitle", brand, "branding-velk-popup-dialog-card-bg"},
        {brand, "branding-velk-input-label-color", brand, "branding-velk-popup-dialog-agent-bg"},
        {brand, "branding-velk-input-label-color", brand, "branding-velk-popup-dialog-card-bg"},
        {brand, "branding-velk-attachment-helper-color", brand, "branding-velk-popup-dialog-agent-bg"},
        {brand, "branding-velk-input-field-text-color", brand, "branding-velk-input-field-bg-color"},
        {brand, "branding-velk-primary-button-text-color", brand, "branding-velk-primary-button-bg"},
        {look, "fgColor", look, "bgColor"},
    };
    for (const auto& pair : pairs) {
        // A missing key reads as black, so the pair is still checked, against black, rather than
        // skipped.
        const double a = luminance(pair.textIn.value(pair.text, std::string("#000000")));
        const double b = luminance(pair.backgroundIn.value(pair.background, std::string("#000000")));
        // The ratio of the lighter colour to the darker, plus 0.05 on each side, runs from 1 (same
        // colour) to 21 (black on white: 1.05/0.05). Grey #808080 on white gives 1.05/0.266≈3.95,
        // below 4.5, so it fails.
        const double contrast = (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05);
        EXPECT_GE(contrast, 4.5) << pair.text << " on " << pair.background;
    }
}

}  // namespace
}  // namespace velk::devserver
