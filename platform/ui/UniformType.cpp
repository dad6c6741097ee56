/*
 * Maps file extensions to type identifiers through one fixed table, and answers conformance by
 * walking a second table of child-to-parent links up the type tree. forExtension and forFileName
 * read the extension table, and conforms climbs through parentOf. extensions combines the two by
 * testing each table extension's type against the requested type.
 */
#include <velk/ui/UniformType.hpp>

#include <array>
#include <utility>

#include <velk/base/Text.hpp>

namespace velk::ui {
namespace {

// Extension -> type.
constexpr std::array<std::pair<std::string_view, std::string_view>, 22> kExtensions{{
    {"pdf", UniformType::kPDF},   {"txt", UniformType::kPlainText}, {"text", UniformType::kPlainText},
    {"md", UniformType::kPlainText}, {"csv", "public.comma-separated-values-text"}, {"json", "public.json"},
    {"log", "com.apple.log"},     {"jpg", UniformType::kJPEG},      {"jpeg", UniformType::kJPEG},
    {"png", UniformType::kPNG},   {"gif", UniformType::kGIF},    {"heic", "public.heic"},
    {"webp", "org.webmproject.webp"}, {"bmp", "com.microsoft.bmp"}, {"mp4", UniformType::kMPEG4},
    {"m4v", "com.apple.m4v-video"}, {"mov", "com.apple.quicktime-movie"}, {"m4a", "com.apple.m4a-audio"},
    {"mp3", "public.mp3"},        {"wav", "com.microsoft.waveform-audio"}, {"zip", "public.zip-archive"},
    {"html", "public.html"},
}};

// Type -> the type it lies directly under.
constexpr std::array<std::pair<std::string_view, std::string_view>, 28> kParents{{
    {UniformType::kData, UniformType::kItem},
    {UniformType::kContent, UniformType::kItem},
    {UniformType::kText, UniformType::kData},
    {UniformType::kPlainText, UniformType::kText},
    {"public.comma-separated-values-text", UniformType::kText},
    {"public.json", UniformType::kText},
    {"com.apple.log", UniformType::kText},
    {"public.html", UniformType::kText},
    {UniformType::kPDF, UniformType::kData},
    {UniformType::kImage, UniformType::kData},
    {UniformType::kJPEG, UniformType::kImage},
    {UniformType::kPNG, UniformType::kImage},
    {UniformType::kGIF, UniformType::kImage},
    {"public.heic", UniformType::kImage},
    {"org.webmproject.webp", UniformType::kImage},
    {"com.microsoft.bmp", UniformType::kImage},
    {UniformType::kAudiovisualContent, UniformType::kData},
    {UniformType::kMovie, UniformType::kAudiovisualContent},
    {UniformType::kMPEG4, UniformType::kMovie},
    {"com.apple.m4v-video", UniformType::kMovie},
    {"com.apple.quicktime-movie", UniformType::kMovie},
    {UniformType::kAudio, UniformType::kAudiovisualContent},
    {"com.apple.m4a-audio", UniformType::kAudio},
    {"public.mp3", UniformType::kAudio},
    {"com.microsoft.waveform-audio", UniformType::kAudio},
    {"public.archive", UniformType::kData},
    {"public.zip-archive", "public.archive"},
    {UniformType::kItem, ""},
}};

// Linear search of kParents. A type missing from the table is placed directly under kData, so an
// unknown identifier still conforms to kData and kItem; kItem alone maps to an empty view, which
// ends the walk in conforms.
std::string_view parentOf(std::string_view type) {
    for (const auto& [child, parent] : kParents) {
        if (child == type) return parent;
    }
    return type == UniformType::kItem ? std::string_view() : UniformType::kData;  // unknown types are data
}

}  // namespace

std::optional<std::string> UniformType::forExtension(std::string_view extension) {
    // Lower-cased first, so "JPG" and "jpg" both find kJPEG; every table key is lower case.
    const std::string lower = base::toLower(extension);
    for (const auto& [each, type] : kExtensions) {
        if (each == lower) return std::string(type);
    }
    return std::nullopt;
}

bool UniformType::conforms(std::string_view type, std::string_view parent) {
    // Climbs one parent per step: conforms("public.jpeg", kData) visits public.jpeg, public.image
    // and public.data, and returns true. An empty type never enters the loop and conforms to
    // nothing.
    for (std::string_view at = type; !at.empty(); at = parentOf(at)) {
        if (at == parent) return true;
    }
    return false;
}

std::string UniformType::forFileName(std::string_view name) {
    const auto dot = name.rfind('.');
    const auto slash = name.rfind('/');
    // A dot inside a directory name does not count: "a.b/readme" has its last dot before the last
    // slash and gives kData, as does a name with no dot. A trailing dot leaves an empty extension,
    // which the table lacks, so that also gives kData.
    if (dot == std::string_view::npos || (slash != std::string_view::npos && dot < slash)) return kData;
    return forExtension(name.substr(dot + 1)).value_or(kData);
}

std::vector<std::string> UniformType::extensions(std::string_view type) {
    std::vector<std::string> found;
    // Results follow table order and may hold several extensions of one type: for kImage they are
    // jpg, jpeg, png, gif, heic, webp and bmp.
    for (const auto& [extension, each] : kExtensions) {
        if (conforms(each, type)) found.emplace_back(extension);
    }
    return found;
}

}  // namespace velk::ui
