#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <velk/base/Data.hpp>

namespace velk::net {

// One HTTP request. Headers keep the order they were set in; setting an existing name replaces it.
struct URLRequest {
    std::string url;  // the address text; a text that does not parse fails the task at once
    std::string httpMethod = "GET";
    std::vector<std::pair<std::string, std::string>> headers;
    std::optional<base::Data> httpBody;
    // Seconds in which the task must make progress, or fail as timed out. Progress is a kilobyte moved either
    // way (or the reply's end): a server that drips a byte at a time does not keep a task alive.
    double timeoutInterval = 60;
    // A reply body larger than this fails the task (the JSON exchanges' replies are far smaller).
    std::uint64_t maximumReplySize = kDefaultMaximumReplySize;
    // For a request the server must get at most once (it is not idempotent): it goes on a new connection, since
    // the transport sends a request again when a reused connection dies before any reply.
    bool sendsAtMostOnce = false;

    static constexpr std::uint64_t kDefaultMaximumReplySize = 8 << 20;

    URLRequest() = default;
    explicit URLRequest(std::string address, double timeout = 60) : url(std::move(address)), timeoutInterval(timeout) {}

    void setValue(const std::string& value, const std::string& field);
    void addValue(const std::string& value, const std::string& field);
    std::optional<std::string> value(const std::string& field) const;  // case-insensitive
};

}  // namespace velk::net
