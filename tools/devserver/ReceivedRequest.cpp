/*
 * Looks up fields of a recorded request. Headers are matched by case-insensitive name, query
 * parameters by scanning the raw query text, and multipart parts by exact name; each lookup
 * returns the first match only.
 */
#include "devserver/ReceivedRequest.hpp"

#include <algorithm>
#include <cctype>

#include <velk/base/Text.hpp>

namespace velk::devserver {

std::optional<std::string> ReceivedRequest::header(const std::string& name) const {
    auto sameName = [&](const auto& header) {
        // ranges::equal also needs equal lengths, so "content-type" matches "Content-Type" but not
        // "Content-Type-X".
        return std::ranges::equal(header.first, name, [](unsigned char a, unsigned char b) {
            return std::tolower(a) == std::tolower(b);
        });
    };
    auto found = std::ranges::find_if(headers, sameName);
    if (found == headers.end()) {
        return std::nullopt;
    }
    return found->second;
}

std::optional<std::string> ReceivedRequest::queryValue(const std::string& name) const {
    std::string_view rest = query;
    while (!rest.empty()) {
        auto amp = rest.find('&');
        auto pair = rest.substr(0, amp);
        rest = amp == std::string_view::npos ? std::string_view() : rest.substr(amp + 1);
        auto equals = pair.find('=');
        // Names are compared undecoded. In "a&b=1", the pair "a" has no "=" and gives an empty
        // value for "a".
        if (pair.substr(0, equals) == name) {
            auto value = equals == std::string_view::npos ? std::string_view() : pair.substr(equals + 1);
            // When the value cannot be percent-decoded, the raw text is returned instead of
            // nothing.
            return base::percentDecode(value).value_or(std::string(value));
        }
    }
    return std::nullopt;
}

const ReceivedPart* ReceivedRequest::part(const std::string& name) const {
    auto found = std::ranges::find(parts, name, &ReceivedPart::name);
    return found == parts.end() ? nullptr : &*found;
}

}  // namespace velk::devserver
