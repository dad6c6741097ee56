/*
 * Checks header handling on requests and responses. setValue replaces a header matched without
 * regard to case, keeping its first spelling and its position; addValue joins values with a comma.
 * Empty values are kept, and lookups ignore case.
 */
#include <gtest/gtest.h>

#include <velk/net/HTTPURLResponse.hpp>
#include <velk/net/URLRequest.hpp>

namespace velk::net {
namespace {

TEST(URLRequestTest, HeadersKeepTheirOrderAndNamesIgnoreCase) {
    URLRequest request("http://example.com/");
    request.setValue("application/json", "Content-Type");
    request.setValue("k1", "X-API-Key");
    request.setValue("text/plain", "content-type");  // replaces in place
    request.addValue("more", "x-api-key");
    // An empty value still counts as present, so value() gives an empty string rather than
    // nothing.
    request.addValue("", "X-Empty");

    using Headers = std::vector<std::pair<std::string, std::string>>;
    EXPECT_EQ(request.headers, (Headers{{"Content-Type", "text/plain"}, {"X-API-Key", "k1,more"}, {"X-Empty", ""}}));
    EXPECT_EQ(request.value("CONTENT-TYPE"), "text/plain");
    EXPECT_EQ(request.value("X-Empty"), "");
    EXPECT_FALSE(request.value("Accept"));
    // The default timeout when the constructor is given none.
    EXPECT_EQ(request.timeoutInterval, 60);

    HTTPURLResponse response{200, "http://example.com/", {{"Content-Type", "application/json"}}};
    EXPECT_EQ(response.value("content-TYPE"), "application/json");
    EXPECT_FALSE(response.value("Location"));
}

}  // namespace
}  // namespace velk::net
