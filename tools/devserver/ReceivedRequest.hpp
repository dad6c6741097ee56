#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "devserver/ReceivedPart.hpp"
#include "devserver/Route.hpp"

namespace velk::devserver {

// One request as the server received it.
struct ReceivedRequest {
    std::optional<Route> route;  // none for a path the server does not know
    std::string method;
    std::string path;            // without the query
    std::string query;           // the raw text after "?", empty when none
    std::vector<std::pair<std::string, std::string>> headers;
    std::string body;            // empty for multipart (see parts) and when larger than maxKeptBody
    std::uint64_t bodySize = 0;
    std::vector<ReceivedPart> parts;
    int status = 0;              // what the server answered (0 when it dropped the connection)

    // Case-insensitive; the first value of that name.
    std::optional<std::string> header(const std::string& name) const;
    bool hasHeader(const std::string& name) const { return header(name).has_value(); }
    // A query parameter, percent-decoded.
    std::optional<std::string> queryValue(const std::string& name) const;
    const ReceivedPart* part(const std::string& name) const;
};

}  // namespace velk::devserver
