/*
 * Sets one hostile body, with status 200, on the configuration, upload-token and signed-address
 * routes together. It then drives start-up, a temporary-token request and a signed-address fetch.
 * Each of these must fail in its ordinary way, with start-up answering false and the token request
 * reporting "Failed".
 */
#include <string>

#include "AgentFixture.hpp"
#include <velk/net/URLRequest.hpp>

namespace velk {
namespace {

using devserver::Fault;
using devserver::Route;

// Replies a server (or something posing as one) may send; each must end the exchange in its ordinary failure.
struct HostileReply {
    const char* name;
    std::string body;
};

// The cases are a number out of double range, 100000 unclosed brackets, 600 balanced nested
// arrays, a byte that is not valid UTF-8 inside a string, and a padding field. That field alone is
// as long as the URLRequest reply limit, so the whole body exceeds it by the JSON around it.
std::vector<HostileReply> hostileReplies() {
    return {
        {"number beyond a double", R"({"token": "t", "url": "http://127.0.0.1:1/", "n": 1e400})"},
        {"nested far too deep", R"({"token": "t", "url": ")" + std::string(100000, '[')},
        {"nested deep and well formed", "{\"a\":" + std::string(600, '[') + std::string(600, ']') + "}"},
        {"invalid UTF-8", "{\"token\": \"t\xff\", \"url\": \"http://127.0.0.1:1/\"}"},
        {"larger than a reply may be",
         R"({"token": "t", "url": "http://127.0.0.1:1/", "pad": ")" +
             std::string(net::URLRequest::kDefaultMaximumReplySize, 'x') + "\"}"},
    };
}

class HostileReplyTest : public testing::AgentFixture {};

TEST_F(HostileReplyTest, EveryExchangeFailsAsForAReplyThatIsNotJSON) {
    for (const HostileReply& reply : hostileReplies()) {
        SCOPED_TRACE(reply.name);
        for (Route route : {Route::configuration, Route::uploadToken, Route::signedAddress}) {
            server.setFault(route, Fault::withBody(200, reply.body));
        }

        const auto started = start();
        ASSERT_EQ(started.count(), 1u);
        EXPECT_FALSE(std::get<0>(started.last()));
        // A failed start-up must not install the custom button view.
        EXPECT_EQ(manager->customButtonView, nullptr);

        testing::Calls<std::optional<TempTokenResponseModel>, std::string, bool> token;
        app().requestTempToken("image/jpg", "velk_image_1.jpg", server.baseURL(), "org-1", "prod-1", "2.0",
                               token.callback());
        const auto [model, outcome, tokenSuccess] = onlyCall(token);
        EXPECT_FALSE(tokenSuccess);
        EXPECT_EQ(outcome, "Failed");

        testing::Calls<bool, std::string> signedAddress;
        app().fetchPostAgentInfo("application/pdf", "velk_attachment_1.pdf", server.baseURL(), "org-1", "prod-1",
                                 devserver::kSampleAPIKey, "2.0", std::nullopt, signedAddress.callback());
        EXPECT_FALSE(std::get<0>(onlyCall(signedAddress)));
    }
}

}  // namespace
}  // namespace velk
