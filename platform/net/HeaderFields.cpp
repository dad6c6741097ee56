/*
 * Matches header names case-insensitively byte by byte, and finds the first entry in an ordered
 * list whose name matches, for reading and for editing.
 */
#include <velk/net/HeaderFields.hpp>

#include <algorithm>
#include <cctype>

namespace velk::net {

bool headerNameEquals(std::string_view a, std::string_view b) {
    // Names of different length never match. Each byte goes through unsigned char, so tolower also
    // takes bytes above 127.
    return std::ranges::equal(a, b, [](unsigned char x, unsigned char y) { return std::tolower(x) == std::tolower(y); });
}

HeaderList::const_iterator findHeader(const HeaderList& headers, std::string_view field) {
    return std::ranges::find_if(headers, [&](const auto& header) { return headerNameEquals(header.first, field); });
}

HeaderList::iterator findHeader(HeaderList& headers, std::string_view field) {
    return std::ranges::find_if(headers, [&](const auto& header) { return headerNameEquals(header.first, field); });
}

std::optional<std::string> headerValue(const HeaderList& headers, std::string_view field) {
    auto found = findHeader(headers, field);
    if (found == headers.end()) {
        return std::nullopt;
    }
    // A copy of the first match; later headers with the same name are ignored.
    return found->second;
}

}  // namespace velk::net
