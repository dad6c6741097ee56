/*
 * Drives AppManager::fetchGetAgentInfo against the local development server and checks both sides
 * of the start-up configuration call. One side is the exact GET request it sends: path,
 * percent-encoded query, headers, no body and a 40-second timeout. The other is how each kind of
 * reply becomes the callback's (success, document) pair. The helper collects the callback's
 * arguments through testing::Calls. A fault set on the configuration route shapes the server's
 * next reply.
 */
#include "ServiceClientFixture.hpp"

namespace velk {
namespace {

using base::Value;
using devserver::Fault;
using devserver::Route;

class ConfigurationExchangeTest : public testing::ServiceClientFixture {
protected:
    // The start-up call's prefix on the local server.
    std::string prefix() const { return server.baseURL() + "/feedback/api/config?"; }

    // The defaults form a request the server accepts, and each test overrides only the arguments
    // it needs. The product id is always "p1".
    std::tuple<bool, Value> fetch(const std::string& urlString, const std::string& apiKey = devserver::kSampleAPIKey,
                                  const std::string& version = "1.0", const std::string& orgId = "o1",
                                  const std::string& languageCode = "en") {
        testing::Calls<bool, Value> calls;
        app().fetchGetAgentInfo(urlString, orgId, "p1", apiKey, version, languageCode, calls.callback());
        return onlyCall(calls);
    }
};

TEST_F(ConfigurationExchangeTest, SendsTheExactRequestAndHandsOverTheDocument) {
    server.setConfig(Value{{"enabledTechnology", {"iosSwift"}}, {"title", "Hello"}});
    const auto [success, reply] = fetch(prefix());

    EXPECT_TRUE(success);
    EXPECT_EQ(reply, (Value{{"enabledTechnology", {"iosSwift"}}, {"title", "Hello"}}));
    const auto requests = server.requests(Route::configuration);
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].method, "GET");
    EXPECT_EQ(requests[0].path, "/feedback/api/config");
    // The query order is fixed as version, orgId, prodId, lang, appended after the caller's
    // prefix.
    EXPECT_EQ(requests[0].query, "version=1.0&orgId=o1&prodId=p1&lang=en");
    EXPECT_EQ(requests[0].header("Content-Type"), "application/json");
    EXPECT_EQ(requests[0].header("X-API-Key"), devserver::kSampleAPIKey);
    EXPECT_EQ(requests[0].bodySize, 0u);
    // The console shows the full address but never the API key sent in the header.
    EXPECT_TRUE(consoleShows(prefix() + "version=1.0&orgId=o1&prodId=p1&lang=en"));
    EXPECT_FALSE(consoleShows(devserver::kSampleAPIKey));
}

TEST_F(ConfigurationExchangeTest, WaitsFortySecondsForTheServer) {
    // configurationRequest builds the request without sending it, so its timeout, method and body
    // can be checked directly.
    const net::URLRequest request = AppManager::configurationRequest(prefix(), "o1", "p1", "key", "1.0", "en");
    EXPECT_EQ(request.timeoutInterval, 40);
    EXPECT_EQ(request.httpMethod, "GET");
    EXPECT_FALSE(request.httpBody);
}

TEST_F(ConfigurationExchangeTest, QueryValuesArePercentEncoded) {
    fetch(prefix(), "", "1.0 beta", "a&b=c", "");
    const auto requests = server.requests(Route::configuration);
    ASSERT_EQ(requests.size(), 1u);
    // A space becomes %20, and & and = inside a value are encoded so "a&b=c" stays one orgId
    // value, which queryValue decodes back. An empty language still sends "lang=".
    EXPECT_EQ(requests[0].query, "version=1.0%20beta&orgId=a%26b%3Dc&prodId=p1&lang=");
    EXPECT_EQ(requests[0].queryValue("orgId"), "a&b=c");
    // An empty API key still travels, empty.
    EXPECT_EQ(requests[0].header("X-API-Key"), "");
}

TEST_F(ConfigurationExchangeTest, OnlyA2xxJSONObjectSucceeds) {
    const std::pair<Fault, bool> cases[] = {
        {Fault::withBody(200, "{}"), true},
        {Fault::withBody(500, "{}"), false},                 // status decides, even with an object
        {Fault::withBody(401, R"({"error": "key"})"), false},
        {Fault::withBody(200, "true"), false},               // a bare scalar
        {Fault::withBody(200, "null"), false},
        {Fault::withBody(200, "[1, 2]"), false},             // an array is no configuration
        {Fault::emptyBody(), false},
        {Fault::notJSON(), false},
        {Fault::dropped(), false},                           // no reply at all still completes
    };
    // Each case sets a new fault on the route, replacing the one before it for the next fetch.
    for (const auto& [fault, expected] : cases) {
        server.setFault(Route::configuration, fault);
        const auto [success, reply] = fetch(prefix());
        EXPECT_EQ(success, expected) << fault.body.value_or("(dropped)");
        // Every case, the successful "{}" included, hands over an empty object, so a failed reply
        // passes none of its body on.
        EXPECT_EQ(reply, Value::object()) << fault.body.value_or("(dropped)");
    }
}

TEST_F(ConfigurationExchangeTest, AnAddressThatDoesNotParseCompletesWithFailure) {
    // An address that does not parse still completes the callback, with failure, and no request
    // reaches the server.
    const auto [success, reply] = fetch("not an address?");
    EXPECT_FALSE(success);
    EXPECT_TRUE(server.requests().empty());
}

}  // namespace
}  // namespace velk
