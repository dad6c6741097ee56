#pragma once
#include <optional>
#include <string_view>

namespace velk {

// The three kinds of report, by their raw texts "feedback", "reportBug" and "featureFeedback".
enum class FeedbackType { feedback, bug, featureRequest };

std::string_view rawValue(FeedbackType type);
// The kind whose raw text equals `raw` exactly (case counts); none for any other text.
std::optional<FeedbackType> feedbackTypeFromRawValue(std::string_view raw);

}  // namespace velk
