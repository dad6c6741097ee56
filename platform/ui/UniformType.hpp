#pragma once
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <velk/base/Export.hpp>

namespace velk::ui {

// Type identifiers of files, as pickers name the content they accept ("public.image"), from file extensions.
// Types form a tree: "public.jpeg" conforms to "public.image", which conforms to "public.data".
class VELK_EXPORT UniformType {
public:
    static constexpr const char* kItem = "public.item";
    static constexpr const char* kData = "public.data";
    static constexpr const char* kContent = "public.content";
    static constexpr const char* kText = "public.text";
    static constexpr const char* kPlainText = "public.plain-text";
    static constexpr const char* kPDF = "com.adobe.pdf";
    static constexpr const char* kImage = "public.image";
    static constexpr const char* kJPEG = "public.jpeg";
    static constexpr const char* kPNG = "public.png";
    static constexpr const char* kGIF = "com.compuserve.gif";
    static constexpr const char* kAudiovisualContent = "public.audiovisual-content";
    static constexpr const char* kMovie = "public.movie";
    static constexpr const char* kMPEG4 = "public.mpeg-4";
    static constexpr const char* kAudio = "public.audio";

    // The type of a file extension (any case, without the dot); none for an extension the table lacks.
    static std::optional<std::string> forExtension(std::string_view extension);
    // True when `type` is `parent` or lies under it; every type conforms to kItem.
    static bool conforms(std::string_view type, std::string_view parent);
    // The type a file name's extension gives, else plain data.
    static std::string forFileName(std::string_view name);
    // The extensions (lower case, without the dot) whose types conform to `type`, for a file dialog's filter.
    static std::vector<std::string> extensions(std::string_view type);
};

}  // namespace velk::ui
