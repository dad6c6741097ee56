#pragma once
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace velk {

// The kind of a report's one attachment. The raw values are the submission's media-type words and the keys of
// the uploaded address in the record's "feedbackMedia".
enum class AttachmentType { screenRecording, screenshot, audioRecording, attachmentFile, none };

std::string_view rawValue(AttachmentType type);
// Exact, case-sensitive match of the whole text; none for any other text.
std::optional<AttachmentType> attachmentTypeFromRawValue(std::string_view raw);
// The document types (uniform type identifiers) a report's file may have, as its pickers offer them.
const std::vector<std::string>& attachmentDocumentTypes();

}  // namespace velk
