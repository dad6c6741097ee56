#pragma once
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
    double timeoutInterval = 60;  // seconds without progress before the task fails

    URLRequest() = default;
    explicit URLRequest(std::string address, double timeout = 60) : url(std::move(address)), timeoutInterval(timeout) {}

    void setValue(const std::string& value, const std::string& field);
    void addValue(const std::string& value, const std::string& field);
    std::optional<std::string> value(const std::string& field) const;  // case-insensitive
};

}  // namespace velk::net
