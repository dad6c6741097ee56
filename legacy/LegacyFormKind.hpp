#pragma once
#include <string_view>

namespace velk {

// What sets one older single-kind form apart from the other two; everything else they share.
struct LegacyFormKind {
    // The configuration reply's entry holding the kind's settings.
    std::string_view settingsKey;
    // The record's "feedbackType".
    std::string_view feedbackType;
    // Star rating: a quick path above the settings' "ratingLimit", and a rating check on the full path.
    bool hasRating;
    // A second single-choice field for a severity.
    bool hasSeverity;
    // Shows "dialogMsg" under the title and styles its own boxes for the dark theme.
    bool hasMessage;
    // Titles its comment field with the settings' "generalCommentsHeading" when there is one.
    bool readsCommentsHeading;
    // Texts come from the server's text table rather than the module's strings.
    bool usesServerTexts;
    // Tapping a sub-category row closes the keyboard first.
    bool rowTapEndsEditing;
    // The space between the category field and its sub-category rows.
    double subCategoryGap;
    std::string_view categorySelectType;
    std::string_view categoryPlaceholder;
    std::string_view categoryPlaceholderRequired;

    static const LegacyFormKind featureRequest;
    static const LegacyFormKind feedback;
    static const LegacyFormKind bugReport;
};

inline constexpr LegacyFormKind LegacyFormKind::featureRequest{
    "featureReqSettings", "FEATURE_REQUEST", false, false, true, false, false, false, 15,
    "Select a Category", "Select a Category", "Select a Category*"};
inline constexpr LegacyFormKind LegacyFormKind::feedback{
    "feedbackSettings", "FEEDBACK", true, false, false, true, true, true, 0,
    "Category", "Select category", "Select category*"};
inline constexpr LegacyFormKind LegacyFormKind::bugReport{
    "bugSettings", "BUG_REPORT", false, true, true, true, false, false, 0,
    "Select a Category", "Select a Category", "Select a Category*"};

}  // namespace velk
