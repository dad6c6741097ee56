#pragma once
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <velk/base/Export.hpp>
#include <velk/base/Value.hpp>

namespace velk {

// The feedback server's configuration reply, read key by key. Every reader gives a default for a
// missing or mistyped value; the screens keep their own copy of the whole document.
class VELK_EXPORT ConfigurationDocument {
public:
    // Top-level keys.
    static constexpr std::string_view kEnabledTechnology = "enabledTechnology";
    static constexpr std::string_view kLocaleString = "localeString";
    static constexpr std::string_view kWidgetLookAndFeel = "widgetLookAndFeel";
    static constexpr std::string_view kShowNPSPage = "showNPSPage";
    static constexpr std::string_view kVideoAudioMaxDuration = "videoAudioMaxDuration";
    static constexpr std::string_view kFeedbackTypes = "feedbackTypes";
    static constexpr std::string_view kFeedbackSettings = "feedbackSettings";
    static constexpr std::string_view kBugSettings = "bugSettings";
    static constexpr std::string_view kFeatureReqSettings = "featureReqSettings";
    static constexpr std::string_view kBranding = "branding";
    static constexpr std::string_view kTitle = "title";
    static constexpr std::string_view kSubtitle = "subtitle";
    static constexpr std::string_view kLogo = "logo";
    static constexpr std::string_view kBannerText = "bannerText";
    static constexpr std::string_view kRequireEmail = "requireEmail";
    static constexpr std::string_view kUploadFileMaxSize = "uploadFileMaxSize";
    static constexpr std::string_view kCaptureSystemDetails = "captureSystemDetails";

    // The technology this agent runs as.
    static constexpr std::string_view kTechnology = "iosSwift";

    // Keys inside "widgetLookAndFeel".
    static constexpr std::string_view kBgColor = "bgColor";
    static constexpr std::string_view kFgColor = "fgColor";
    static constexpr std::string_view kPosition = "position";

    // Keys inside each kind's settings.
    static constexpr std::string_view kSettingsTitle = "title";
    static constexpr std::string_view kTooltip = "tooltip";
    static constexpr std::string_view kDefaultScreenshot = "defaultScreenshot";
    static constexpr std::string_view kThanksMsg = "thanksMsg";
    static constexpr std::string_view kReqEmail = "reqEmail";
    static constexpr std::string_view kReqDisplayEmail = "reqDisplayEmail";
    static constexpr std::string_view kReqCategory = "reqCategory";
    static constexpr std::string_view kReqComments = "reqComments";
    static constexpr std::string_view kReqRating = "reqRating";
    static constexpr std::string_view kCategoryHeading = "categoryHeading";
    static constexpr std::string_view kGeneralCommentsHeading = "generalCommentsHeading";
    static constexpr std::string_view kRatingHeading = "ratingHeading";
    static constexpr std::string_view kStdFeedbackHeading = "stdFeedbackHeading";
    static constexpr std::string_view kDialogMsg = "dialogMsg";
    static constexpr std::string_view kCategories = "categories";
    static constexpr std::string_view kCategoryName = "name";
    static constexpr std::string_view kCategoryFeedbacks = "feedbacks";
    static constexpr std::string_view kType = "type";
    static constexpr std::string_view kDynamicType = "DYNAMIC";
    static constexpr std::string_view kEnableScreenshot = "enableScreenshot";
    static constexpr std::string_view kEnableScreenRecording = "enableScreenRecording";
    static constexpr std::string_view kEnableAudioRecording = "enableAudioRecording";
    static constexpr std::string_view kEnableFileAttachment = "enableFileAttachment";

    // Branding keys, inside "branding" (the two noted ones are also read from "widgetLookAndFeel").
    static constexpr std::string_view kBrandingAgentBg = "branding-velk-popup-dialog-agent-bg";
    static constexpr std::string_view kBrandingMainTitle = "branding-velk-popup-dialog-main-title";
    static constexpr std::string_view kBrandingMainSubtitle = "branding-velk-popup-dialog-main-subtitle";
    static constexpr std::string_view kBrandingCardTitle = "branding-velk-popup-dialog-card-title";
    static constexpr std::string_view kBrandingCardSubtitle = "branding-velk-popup-dialog-card-subtitle";
    static constexpr std::string_view kBrandingCardBg = "branding-velk-popup-dialog-card-bg";  // also look and feel
    static constexpr std::string_view kBrandingCardTitleFontFamily = "branding-velk-popup-dialog-card-title-font-family";
    static constexpr std::string_view kBrandingCardBorderColor = "branding-velk-card-border-color";
    static constexpr std::string_view kBrandingCardBorderRadius = "branding-velk-card-border-radius";
    static constexpr std::string_view kBrandingInputLabelColor = "branding-velk-input-label-color";
    static constexpr std::string_view kBrandingInputFieldBgColor = "branding-velk-input-field-bg-color";
    static constexpr std::string_view kBrandingInputFieldTextColor = "branding-velk-input-field-text-color";
    static constexpr std::string_view kBrandingInputBorderColor = "branding-velk-input-border-color";
    static constexpr std::string_view kBrandingInputBorderRadius = "branding-velk-input-border-radius";
    static constexpr std::string_view kBrandingPrimaryButtonBg = "branding-velk-primary-button-bg";  // also look and feel
    static constexpr std::string_view kBrandingPrimaryButtonBorderColor = "branding-velk-primary-button-border-color";
    static constexpr std::string_view kBrandingPrimaryButtonTextColor = "branding-velk-primary-button-text-color";
    static constexpr std::string_view kBrandingPrimaryButtonBorderRadius = "branding-velk-primary_btn-border-radius";
    static constexpr std::string_view kBrandingAttachmentHelperColor = "branding-velk-attachment-helper-color";
    static constexpr std::string_view kBrandingSelectedStarColor = "branding-velk-selected-star-color";
    static constexpr std::string_view kBrandingUnselectedStarColor = "branding-velk-unselected-star-color";

    // The kinds of report: the word of "feedbackTypes", the agent's kind word and its settings key.
    struct Kind {
        std::string_view typeWord;
        std::string_view kindWord;
        std::string_view settingsKey;
    };
    static const std::vector<Kind>& kinds();
    // The kind for a kind word ("feedback", "reportBug", "featureFeedback"); none for another text.
    static const Kind* kindForKindWord(std::string_view kindWord);
    // The kind a "feedbackTypes" word names; none for another word, which opens a general feedback form.
    static const Kind* kindForTypeWord(std::string_view typeWord);

    ConfigurationDocument() = default;
    explicit ConfigurationDocument(base::Value document);

    const base::Value& value() const { return document_; }
    base::Value release() && { return std::move(document_); }
    // A reply that is not an object or has no member.
    bool isEmpty() const;

    // None when absent or not a list of texts.
    std::optional<std::vector<std::string>> enabledTechnology() const;
    // None when absent or not an object.
    std::optional<base::Value> localeString() const;
    // The object, or an empty one.
    base::Value widgetLookAndFeel() const;
    base::Value branding() const;
    // The colour text of a look-and-feel or branding key; empty (grey) when absent or not text.
    std::string lookAndFeelColor(std::string_view key) const;
    std::string brandingText(std::string_view key) const;

    bool showNPSPage() const;                 // false when absent or not a flag
    double videoAudioMaxDurationMinutes() const;  // 2 when absent or not a number
    // The offered kinds in the server's order; unknown words (any other case included) are skipped.
    std::vector<Kind> feedbackTypes() const;
    // A kind's settings object, or an empty one.
    base::Value settings(const Kind& kind) const;
    // "feedbackSettings", where the form reads its attachment switches and variant for every kind.
    base::Value feedbackSettings() const;
    std::string thanksMessage(std::string_view kindWord) const;

    std::string title() const;
    std::string subtitle() const;
    std::string logo() const;
    std::string bannerText() const;
    std::optional<bool> requireEmail() const;       // a whole number: on when it is 1
    std::optional<long long> uploadFileMaxSize() const;  // megabytes
    bool captureSystemDetails() const;

    // A whole-number flag: none when absent or not a whole number, else on when it is 1.
    static std::optional<bool> wholeNumberFlag(const base::Value& dict, std::string_view key);
    // The text table's entry when it is text, else the empty text.
    static std::string localizedText(const base::Value& table, std::string_view key);

private:
    base::Value document_ = base::Value::object();
};

}  // namespace velk
