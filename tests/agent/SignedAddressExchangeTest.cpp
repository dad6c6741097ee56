/*
 * Tests fetchPostAgentInfo, which asks the server for a signed upload address. It checks the exact
 * request body and headers, and how the reply's url and fields.key combine into the address the
 * completion gets. It also covers replies that leave no usable address, use of the end point
 * passed at call time, and an end point that does not parse. The request helper passes fixed
 * arguments with a file URL and returns the arguments of the one completion call.
 */
#include "ServiceClientFixture.hpp"

namespace velk {
namespace {

using base::Value;
using devserver::Fault;
using devserver::Route;

class SignedAddressExchangeTest : public testing::ServiceClientFixture {
protected:
    std::tuple<bool, std::string> request(const std::string& endPoint) {
        testing::Calls<bool, std::string> calls;
        app().fetchPostAgentInfo("application/pdf", "velk_attachment_1.PDF", endPoint, "org-1", "prod-1",
                                 devserver::kSampleAPIKey, "2.0", base::URL::fileURL("/tmp/Report.PDF"),
                                 calls.callback());
        // onlyCall expects exactly one completion and yields an empty tuple if none came, so a
        // missing call fails the test without a crash.
        return onlyCall(calls);
    }
};

TEST_F(SignedAddressExchangeTest, SendsTheExactRequestAndBuildsTheUploadAddress) {
    const auto [success, address] = request(server.baseURL());

    ASSERT_TRUE(success);
    const auto parsed = base::URL::parse(address);
    ASSERT_TRUE(parsed) << address;
    EXPECT_TRUE(parsed->isHTTP());
    const auto requests = server.requests(Route::signedAddress);
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].method, "POST");
    EXPECT_EQ(requests[0].path, "/feedback/api/post-media");
    EXPECT_EQ(requests[0].header("Content-Type"), "application/json");
    EXPECT_EQ(requests[0].header("X-API-Key"), devserver::kSampleAPIKey);
    // The body carries the file type and name, org, product and version.
    EXPECT_EQ(Value::parse(requests[0].body), (Value{{"fileType", "application/pdf"},
                                                     {"fileName", "velk_attachment_1.PDF"},
                                                     {"orgId", "org-1"},
                                                     {"prodId", "prod-1"},
                                                     {"version", "2.0"}}));
    // The built address is also printed to the console.
    EXPECT_TRUE(consoleShows("urlstring--------" + address));
}

TEST_F(SignedAddressExchangeTest, ReplyCases) {
    const std::string endPoint = server.baseURL();
    struct Case {
        Fault fault;
        bool success;
        std::string address;
    };
    // The server's base address is stripped only when a whole http or https address follows it,
    // then the key is appended. A key of "/k" after the bare end point gives endPoint + "/k". An
    // end point inside a URL stays put, a missing key leaves the url alone, and a 403 fails even
    // with a good body.
    const Case cases[] = {
        // The end point goes only before a whole address; the key follows directly.
        {Fault::withBody(200, R"({"url": ")" + endPoint + R"(https://store.example/b/", "fields": {"key": "k/1.pdf"}})"),
         true, "https://store.example/b/k/1.pdf"},
        // Storage on the end point's own origin keeps its address.
        {Fault::withBody(200, R"({"url": ")" + endPoint + R"(/storage/", "fields": {"key": "k/1.pdf"}})"), true,
         endPoint + "/storage/k/1.pdf"},
        {Fault::withBody(200, R"({"url": ")" + endPoint + R"(", "fields": {"key": "/k"}})"), true, endPoint + "/k"},
        {Fault::withBody(200, R"({"url": "https://store.example/)" + endPoint + R"(x/", "fields": {"key": "k"}})"),
         true, "https://store.example/" + endPoint + "x/k"},
        {Fault::withBody(201, R"({"url": "https://store.example/b/", "fields": {}})"), true, "https://store.example/b/"},
        // No http or https address is left.
        {Fault::withBody(200, R"({"fields": {"key": "only-key"}})"), false, ""},
        {Fault::withBody(200, R"({"url": "ftp://store.example/", "fields": {"key": "k"}})"), false, ""},
        {Fault::withBody(200, R"({"url": "/storage/", "fields": {"key": "k"}})"), false, ""},
        {Fault::withBody(200, R"({"url": 5, "fields": []})"), false, ""},
        {Fault::withBody(403, R"({"url": "https://store.example/b/", "fields": {"key": "k"}})"), false, ""},
        {Fault::withBody(200, "[1]"), false, ""},
        {Fault::notJSON(), false, ""},
        {Fault::dropped(), false, ""},
    };
    for (const auto& [fault, expectedSuccess, expectedAddress] : cases) {
        // Each case replaces the previous fault on the route.
        server.setFault(Route::signedAddress, fault);
        const auto [success, address] = request(endPoint);
        // A dropped fault has no body, so the trace shows a placeholder.
        EXPECT_EQ(success, expectedSuccess) << fault.body.value_or("(dropped)");
        EXPECT_EQ(address, expectedAddress) << fault.body.value_or("(dropped)");
    }
    // Somewhere among the cases, both messages must have been printed.
    EXPECT_TRUE(consoleShows("Invalid JSON structure"));
    EXPECT_TRUE(consoleShows("Error parsing JSON: "));
}

TEST_F(SignedAddressExchangeTest, UsesTheEndPointOfTheMomentTheRequestWasMade) {
    const std::string endPoint = server.baseURL();
    server.setFault(Route::signedAddress,
                    Fault::withBody(200, R"({"url": ")" + endPoint + R"(https://s.example/", "fields": {"key": "k"}})"));
    testing::Calls<bool, std::string> calls;
    app().fetchPostAgentInfo("image/png", "a.png", endPoint, "o", "p", "key", "1", std::nullopt, calls.callback());
    // Changing the manager's end point after the call must not change how the reply is read: the
    // prefix stripped is the end point passed in.
    app().velkAgentManager->stringEndPoint = "https://another.example";  // a later start-up call
    ASSERT_TRUE(waitForCall(calls));
    EXPECT_EQ(std::get<1>(calls.last()), "https://s.example/k");
}

TEST_F(SignedAddressExchangeTest, AnEndPointThatDoesNotParseFailsWithoutSending) {
    // "::" does not parse, so the call fails with an empty address and no request reaches the
    // server.
    const auto [success, address] = request("::");
    EXPECT_FALSE(success);
    EXPECT_EQ(address, "");
    EXPECT_TRUE(server.requests().empty());
}

}  // namespace
}  // namespace velk
