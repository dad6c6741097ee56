#pragma once
#include <optional>
#include <string>
#include <string_view>

namespace velk::base {

// Removes Unicode white space and line breaks (not only ASCII) at both ends.
std::string trim(std::string_view text);
// Full Unicode upper-casing.
std::string toUpper(std::string_view text);
std::string toLower(std::string_view text);
// Capitalises the first letter of each word, as the platform's capitalized text does.
std::string capitalized(std::string_view text);

// Scans a hexadecimal unsigned integer: optional leading white space, an optional "0x"/"0X",
// then hex digits up to the first non-digit. None when no digit was read.
std::optional<unsigned long long> scanHexInt(std::string_view text);

// Percent-encoding of everything but the RFC 3986 unreserved characters (plus `keep`).
std::string percentEncode(std::string_view text, std::string_view keep = {});
// None when a "%" is not followed by two hex digits.
std::optional<std::string> percentDecode(std::string_view text);

// A path's last component ("/" for the root, empty for an empty path) and that component's extension: the
// text after its last ".", empty when there is none or the component starts with its only ".". Text only:
// the file system is never asked.
std::string lastPathComponent(std::string_view path);
std::string pathExtension(std::string_view path);

bool startsWith(std::string_view text, std::string_view prefix);
bool endsWith(std::string_view text, std::string_view suffix);
std::string replaceAll(std::string text, std::string_view from, std::string_view to);

}  // namespace velk::base
