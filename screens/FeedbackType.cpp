/*
 * Maps each FeedbackType to its raw text and back by scanning one three-entry table, so both
 * directions always agree.
 */
#include <velk/screens/FeedbackType.hpp>

#include <array>
#include <utility>

namespace velk {

namespace {

// Both lookups read only this table. A kind missing here gets empty text from rawValue, and the
// reverse lookup never returns it.
constexpr std::array<std::pair<FeedbackType, std::string_view>, 3> kRawValues{{
    {FeedbackType::feedback, "feedback"},
    {FeedbackType::bug, "reportBug"},
    {FeedbackType::featureRequest, "featureFeedback"},
}};

}  // namespace

std::string_view rawValue(FeedbackType type) {
    for (const auto& [kind, raw] : kRawValues) {
        if (kind == type) {
            return raw;
        }
    }
    return {};
}

std::optional<FeedbackType> feedbackTypeFromRawValue(std::string_view raw) {
    for (const auto& [kind, text] : kRawValues) {
        if (text == raw) {
            return kind;
        }
    }
    return std::nullopt;
}

}  // namespace velk
