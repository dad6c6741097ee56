/*
 * Tests the request for an upload token. Each test calls requestTempToken through the fixture's
 * app against the local dev server and reads the single callback as a (reply, outcome, success)
 * tuple. It then checks that tuple and the requests the server recorded. Faults set on the
 * upload-token route make the server answer with chosen statuses, bodies or a dropped connection.
 * The console log is checked for the lines that each path writes.
 */
#include "ServiceClientFixture.hpp"

namespace velk {
namespace {

using base::Value;
using devserver::Fault;
using devserver::Route;

class UploadTokenExchangeTest : public testing::ServiceClientFixture {
protected:
    using TokenCalls = testing::Calls<std::optional<TempTokenResponseModel>, std::string, bool>;

    // Only the end point varies. The fixed file type, name, org, product and version make the
    // request body an exact, predictable object, and onlyCall yields the arguments of the one
    // callback that calls recorded.
    std::tuple<std::optional<TempTokenResponseModel>, std::string, bool> request(const std::string& endPoint) {
        TokenCalls calls;
        app().requestTempToken("image/jpg", "velk_image_1.jpg", endPoint, "org-1", "prod-1", "2.0", calls.callback());
        return onlyCall(calls);
    }
};

TEST_F(UploadTokenExchangeTest, SendsTheExactRequestAndDecodesTheReply) {
    const auto [reply, outcome, success] = request(server.baseURL());

    ASSERT_TRUE(success);
    EXPECT_EQ(outcome, "Success");
    ASSERT_TRUE(reply);
    EXPECT_FALSE(reply->token.empty());
    EXPECT_TRUE(base::URL::parse(reply->url));
    const auto requests = server.requests(Route::uploadToken);
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].method, "POST");
    EXPECT_EQ(requests[0].path, "/feedback/api/temptoken");
    EXPECT_EQ(requests[0].header("Content-Type"), "application/json");
    EXPECT_FALSE(requests[0].hasHeader("X-API-Key"));
    // The body must match exactly: agentType is added by the client, and no key beyond these six
    // may appear.
    EXPECT_EQ(Value::parse(requests[0].body), (Value{{"fileType", "image/jpg"},
                                                     {"fileName", "velk_image_1.jpg"},
                                                     {"orgId", "org-1"},
                                                     {"prodId", "prod-1"},
                                                     {"version", "2.0"},
                                                     {"agentType", "IOS_FEEDBACK_AGENT"}}));
    EXPECT_TRUE(consoleShows("param--------"));
    EXPECT_TRUE(consoleShows("HTTP Response Code: 200"));
    // The parameters and status code are logged, but the token itself must appear nowhere in the
    // console.
    EXPECT_FALSE(consoleShows(reply->token)) << "the upload token is never shown";
}

TEST_F(UploadTokenExchangeTest, ReplyCases) {
    // A 201 carrying an extra key still succeeds. A missing or non-text token, a 500 status even
    // with a valid body, a non-JSON body, an empty body and a dropped connection all fail.
    const std::pair<Fault, bool> cases[] = {
        {Fault::withBody(201, R"({"token": "t", "url": "http://127.0.0.1:1/up", "extra": 1})"), true},
        {Fault::withBody(200, R"({"url": "http://127.0.0.1:1/up"})"), false},  // no token
        {Fault::withBody(200, R"({"token": 5, "url": "http://127.0.0.1:1/up"})"), false},
        {Fault::withBody(500, R"({"token": "t", "url": "http://127.0.0.1:1/up"})"), false},
        {Fault::notJSON(), false},
        {Fault::emptyBody(), false},
        {Fault::dropped(), false},
    };
    for (const auto& [fault, expected] : cases) {
        server.setFault(Route::uploadToken, fault);
        const auto [reply, outcome, success] = request(server.baseURL());
        // A dropped connection has no body, so its failures are labelled by a placeholder.
        const std::string label = fault.body.value_or("(dropped)");
        EXPECT_EQ(success, expected) << label;
        EXPECT_EQ(outcome, expected ? "Success" : "Failed") << label;
        EXPECT_EQ(reply.has_value(), expected) << label;
    }
    // Checked after the loop because the console accumulates across cases; each line comes from a
    // different failing path.
    EXPECT_TRUE(consoleShows("Server returned an error with status code: 500"));
    EXPECT_TRUE(consoleShows("Failed to decode response"));
    EXPECT_TRUE(consoleShows("Request failed with error: "));
}

TEST_F(UploadTokenExchangeTest, AnEndPointThatDoesNotParseFailsWithoutSending) {
    // A string that does not parse as a URL fails before any request reaches the server.
    const auto [reply, outcome, success] = request("no end point");
    EXPECT_FALSE(success);
    EXPECT_EQ(outcome, "Failed");
    EXPECT_TRUE(server.requests().empty());
}

}  // namespace
}  // namespace velk
