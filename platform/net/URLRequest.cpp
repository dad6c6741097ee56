/*
 * Edits and reads a request's header list through findHeader and headerValue, so these methods
 * match field names as those helpers do; a name not yet present always goes at the end.
 */
#include <velk/net/URLRequest.hpp>

#include <velk/net/HeaderFields.hpp>

namespace velk::net {

// A first set of a field appends it; a second set replaces the value in place, keeping its
// position.
void URLRequest::setValue(const std::string& value, const std::string& field) {
    auto found = findHeader(headers, field);
    if (found == headers.end()) {
        headers.emplace_back(field, value);
    } else {
        found->second = value;
    }
}

void URLRequest::addValue(const std::string& value, const std::string& field) {
    auto found = findHeader(headers, field);
    if (found == headers.end()) {
        headers.emplace_back(field, value);
    } else {
        // A repeated field travels as one comma-separated value, as HTTP allows.
        found->second += "," + value;
    }
}

std::optional<std::string> URLRequest::value(const std::string& field) const {
    return headerValue(headers, field);
}

}  // namespace velk::net
