#pragma once
#include <string>
#include <string_view>
#include <unordered_map>

#include <velk/base/URL.hpp>

namespace velk {

inline constexpr std::string_view kDefaultMimeType = "application/octet-stream";

// Lower-case file name extension -> MIME type; built once, on first use, safe to read from any thread.
const std::unordered_map<std::string_view, std::string_view>& mimeTypeTable();

// The MIME type of a name or path by its extension (case ignored); unknown or none gives kDefaultMimeType.
std::string mimeType(std::string_view name);
std::string mimeType(const base::URL& url);

// The path extension of a name, case kept ("Report.PDF" -> "PDF"); empty when there is none.
std::string attachmentFileType(std::string_view name);

}  // namespace velk
