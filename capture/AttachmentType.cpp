/*
 * Maps attachment kinds to and from their raw words, and lists the document types a report's file
 * may have.
 */
#include <velk/capture/AttachmentType.hpp>

#include <velk/ui/UniformType.hpp>

namespace velk {

std::string_view rawValue(AttachmentType type) {
    switch (type) {
        case AttachmentType::screenRecording: return "video";
        case AttachmentType::screenshot: return "image";
        case AttachmentType::audioRecording: return "audio";
        case AttachmentType::attachmentFile: return "file";
        case AttachmentType::none: return "none";
    }
    // Reached only for a value outside the five enumerators, such as a cast integer; it gives the
    // empty view.
    return {};
}

std::optional<AttachmentType> attachmentTypeFromRawValue(std::string_view raw) {
    // Searches through rawValue, so the two directions cannot disagree. "none" gives the
    // enumerator none, while unknown text gives nullopt.
    for (AttachmentType type : {AttachmentType::screenRecording, AttachmentType::screenshot,
                                AttachmentType::audioRecording, AttachmentType::attachmentFile, AttachmentType::none}) {
        if (rawValue(type) == raw) {
            return type;
        }
    }
    return std::nullopt;
}

const std::vector<std::string>& attachmentDocumentTypes() {
    // The list is built once, on first call, and later calls return the same vector.
    static const std::vector<std::string> types{ui::UniformType::kAudio, ui::UniformType::kPDF,
                                                ui::UniformType::kImage, ui::UniformType::kGIF,
                                                ui::UniformType::kMovie, ui::UniformType::kText};
    return types;
}

}  // namespace velk
