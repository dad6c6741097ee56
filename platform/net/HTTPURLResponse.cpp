/*
 * Answers header lookups on a response through the shared header list search.
 */
#include <velk/net/HTTPURLResponse.hpp>

#include <velk/net/HeaderFields.hpp>

namespace velk::net {

std::optional<std::string> HTTPURLResponse::value(const std::string& field) const {
    return headerValue(headers, field);
}

}  // namespace velk::net
