#include "ServiceClientFixture.hpp"

namespace velk {
namespace {

using base::Value;
using devserver::Fault;
using devserver::Route;

class RecordPostExchangeTest : public testing::ServiceClientFixture {
protected:
    std::tuple<bool, std::string> post(const Value& record, const std::string& endPoint) {
        testing::Calls<bool, std::string> calls;
        app().fetchPostSubmitFeedback(record, endPoint, devserver::kSampleAPIKey, calls.callback());
        return onlyCall(calls);
    }

    // Runs the main loop until the log send that the post scheduled has been answered.
    void waitForLogSend(std::size_t sends) {
        EXPECT_TRUE(waitUntil([&] { return server.requests(Route::logger).size() >= sends; }));
        EXPECT_TRUE(waitForLogAnswers(sends));
    }

    const Value record{{"userName", "johndoe@gmail.com"},
                       {"feedbackType", "FEEDBACK"},
                       {"comment", "Great app"},
                       {"feedbackMedia", {{"image", ""}, {"video", ""}, {"file", ""}, {"audio", ""}}}};
};

TEST_F(RecordPostExchangeTest, PostsTheRecordAndLogsAMaskedCopy) {
    const auto [success, body] = post(record, server.baseURL());
    ASSERT_TRUE(success) << body;

    const auto requests = server.requests(Route::record);
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].method, "POST");
    EXPECT_EQ(requests[0].path, "/feedback/api/db");
    EXPECT_EQ(requests[0].header("Content-Type"), "application/json");
    EXPECT_EQ(requests[0].header("X-API-Key"), devserver::kSampleAPIKey);
    EXPECT_EQ(Value::parse(requests[0].body), record) << "the server gets the record itself";

    Value masked = record;
    masked["userName"] = "jo*****@g****.c**";
    waitForLogSend(1);
    const auto entries = server.logEntries();
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0], (Value{{"errorMessage", "Submit feedback api initiated successfully"},
                                 {"logType", "Success"},
                                 {"orgId", "org-1"},
                                 {"processCode", "SUBMIT_FEEDBACK_API_INITIATED_SUCCESSFULLY"},
                                 {"productId", "prod-1"},
                                 {"productVersion", "2.0"},
                                 {"request", masked},
                                 {"type", "IOS_FEEDBACK_AGENT"}}));
    EXPECT_TRUE(app().logArray().empty());

    // The console shows the masked record and the request's method and address, nothing secret.
    EXPECT_TRUE(consoleShows("jo*****@g****.c**"));
    EXPECT_TRUE(consoleShows("request--------POST " + server.baseURL() + "/feedback/api/db"));
    EXPECT_FALSE(consoleShows("johndoe@gmail.com"));
    EXPECT_FALSE(consoleShows(devserver::kSampleAPIKey));
}

TEST_F(RecordPostExchangeTest, OnlyA2xxReplySucceedsAndEveryReplyIsLogged) {
    const std::pair<Fault, bool> cases[] = {
        {Fault::withBody(201, "created \xff"), true},
        {Fault::withBody(500, R"({"error": "db"})"), false},
        {Fault::withBody(404, ""), false},
        {Fault::dropped(), false},
    };
    std::size_t sends = 0;
    for (const auto& [fault, expected] : cases) {
        server.setFault(Route::record, fault);
        const auto [success, body] = post(record, server.baseURL());
        EXPECT_EQ(success, expected) << fault.body.value_or("(dropped)");
        EXPECT_EQ(body, expected ? "created \xEF\xBF\xBD" : "") << "invalid UTF-8 is repaired";
        waitForLogSend(++sends);
        const Value entry = server.logEntries().back();
        EXPECT_EQ(entry["logType"], expected ? "Success" : "failed");
        EXPECT_EQ(entry["processCode"],
                  expected ? "SUBMIT_FEEDBACK_API_INITIATED_SUCCESSFULLY" : "SUBMIT_FEEDBACK_API_FAILED");
    }
}

TEST_F(RecordPostExchangeTest, ARecordWhoseReplyIsDroppedIsSentOnce) {
    // The first post leaves a connection to reuse; the server stores the second and drops its connection.
    ASSERT_TRUE(std::get<0>(post(record, server.baseURL())));
    waitForLogSend(1);
    server.setFault(Route::record, Fault::dropped());
    const auto [success, body] = post(record, server.baseURL());
    EXPECT_FALSE(success);
    EXPECT_EQ(server.requests(Route::record).size(), 2u);
    waitForLogSend(2);
}

TEST_F(RecordPostExchangeTest, TheEntryCarriesTheIdentityOfWhenThePostWasMade) {
    testing::Calls<bool, std::string> calls;
    app().fetchPostSubmitFeedback(record, server.baseURL(), devserver::kSampleAPIKey, calls.callback());
    app().velkAgentManager->stringOrgId = "org-2";  // a later start-up call, while the reply is on its way
    ASSERT_TRUE(waitForCall(calls));
    waitForLogSend(1);
    EXPECT_EQ(server.logEntries().back()["orgId"], "org-1");
}

TEST_F(RecordPostExchangeTest, NothingIsSentOrLoggedForABadAddressOrRecord) {
    const std::pair<Value, std::string> cases[] = {
        {record, "not an address"},
        {Value{{"comment", "\xc3\x28"}}, server.baseURL()},  // not writable as JSON
    };
    for (const auto& [body, endPoint] : cases) {
        const auto [success, text] = post(body, endPoint);
        EXPECT_FALSE(success);
        EXPECT_EQ(text, "");
    }
    base::RunLoop::main().runUntilIdle();
    EXPECT_TRUE(server.requests().empty());
    EXPECT_TRUE(app().logArray().empty());
}

}  // namespace
}  // namespace velk
