#pragma once
#include <string>
#include <string_view>
#include <unordered_map>

#include <velk/base/Export.hpp>
#include <velk/base/URL.hpp>

namespace velk {

inline constexpr std::string_view kDefaultMimeType = "application/octet-stream";

// Lower-case file name extension -> MIME type; built once, on first use, safe to read from any thread.
VELK_EXPORT const std::unordered_map<std::string_view, std::string_view>& mimeTypeTable();

// The MIME type of a name or path by its extension (case ignored); unknown or none gives kDefaultMimeType.
VELK_EXPORT std::string mimeType(std::string_view name);
VELK_EXPORT std::string mimeType(const base::URL& url);

// The path extension of a name, case kept ("Report.PDF" -> "PDF"); empty when there is none.
VELK_EXPORT std::string attachmentFileType(std::string_view name);

}  // namespace velk
