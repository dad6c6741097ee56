/*
 * Holds a finished HTTP reply: its status, final address and headers in received order. isSuccess
 * accepts only 2xx codes, so 204 passes and 304 does not.
 */
#pragma once
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace velk::net {

struct HTTPURLResponse {
    int statusCode = 0;
    std::string url;  // the final address, after redirects
    std::vector<std::pair<std::string, std::string>> headers;

    std::optional<std::string> value(const std::string& field) const;  // case-insensitive
    bool isSuccess() const { return statusCode >= 200 && statusCode < 300; }
};

}  // namespace velk::net
