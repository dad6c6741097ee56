/*
 * Tests the buffer of log entries that each record post adds and that is sent to the local
 * server's logger route. It covers what a refused or failed send keeps, how oversized entries and
 * batches are cut to fit a post, what a send carries, and what happens with an empty or
 * unparseable logger address. Most tests go through AppManager's record post and wait on counts of
 * console lines. Others drive a RemoteLog of their own and call append and send directly.
 */
#include "ServiceClientFixture.hpp"

#include <future>

namespace velk {
namespace {

using base::Value;
using devserver::Fault;
using devserver::Route;

class RemoteLogTest : public testing::ServiceClientFixture {
protected:
    // Posts a record and turns the main loop until the log send it scheduled has its answer.
    void postRecord(const std::string& userName, const std::string& comment = "") {
        // Taken before the post, so waiting for one more answer covers exactly the log send this
        // post schedules; the buffer checks that follow then see that send's outcome.
        const std::size_t answered = logAnswers();
        testing::Calls<bool, std::string> calls;
        Value record{{"userName", userName}};
        if (!comment.empty()) {
            record["comment"] = comment;
        }
        app().fetchPostSubmitFeedback(record, server.baseURL(), devserver::kSampleAPIKey, calls.callback());
        ASSERT_TRUE(waitForCall(calls));
        ASSERT_TRUE(waitForLogAnswers(answered + 1));
    }

    // Waits until the buffer is empty and every post made so far has its answer.
    bool waitForEmptyBuffer() {
        // The send count is read again on each turn, because a send the loop had queued prints its
        // line later and raises the target.
        return waitUntil([] { return app().logArray().empty(); }) &&
               waitForLogAnswers([this] { return linesStartingWith("log api calleddd"); });
    }
};

// A refused post would be refused again: its entries go, with one line, and the next report's entry is taken. A
// server error or no answer keeps them for the next post.
TEST_F(RemoteLogTest, ARefusedPostIsDroppedWhileOtherFailuresKeepTheirEntries) {
    struct Case {
        Fault fault;
        bool dropped;
    };
    // The test expects 400, 404 and 413 to drop the entries and 408, 429, 500, 503 and a dropped
    // connection to keep them.
    const Case cases[] = {
        {Fault::withBody(413, "too large"), true}, {Fault::withBody(400, "bad"), true},
        {Fault::withBody(404, ""), true},          {Fault::withBody(408, ""), false},
        {Fault::withBody(429, ""), false},         {Fault::withBody(500, ""), false},
        {Fault::withBody(503, ""), false},         {Fault::dropped(), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fault.status.value_or(0));
        // A count of 1 makes the fault hit only the first log send, so the second post reaches the
        // logger.
        Fault once = c.fault;
        once.count = 1;
        server.setFault(Route::logger, once);
        // The console and the server's store keep growing across cases, so each case measures from
        // these baselines.
        const std::size_t refusals = linesStartingWith("The logger refused the log (status ");
        const std::size_t delivered = server.logEntries().size();
        postRecord("a1@x.com");
        // For 413 the buffer is empty after the first post; for 500 it still holds a1's entry.
        EXPECT_EQ(app().logArray().size(), c.dropped ? 0u : 1u);
        EXPECT_EQ(linesStartingWith("The logger refused the log (status ") - refusals, c.dropped ? 1u : 0u);

        postRecord("b2@x.com");
        EXPECT_TRUE(app().logArray().empty());
        const std::vector<Value> entries = server.logEntries();
        // A dropped case delivers only b2's entry; a kept case delivers a1's and b2's together.
        ASSERT_EQ(entries.size() - delivered, c.dropped ? 1u : 2u);
        EXPECT_EQ(entries.back()["request"]["userName"], "b2@x.c**");
    }
    // Only the 413 case is checked for the full wording, with status and entry count.
    EXPECT_TRUE(consoleShows("The logger refused the log (status 413): 1 entry dropped"));
}

// The local server takes at most 1 MB a post: a longer entry is shortened, and entries kept together go in as
// many posts as they need.
TEST_F(RemoteLogTest, LargeEntriesAreShortenedAndSentInPostsThatFit) {
    // 3 << 19 is 1,572,864 bytes, more than one post can hold; the leading two-byte é checks that
    // shortening keeps characters whole.
    const std::string huge(3 << 19, 'h');
    postRecord("a1@x.com", "\u00e9" + huge);
    ASSERT_TRUE(waitForEmptyBuffer());
    ASSERT_EQ(server.logEntries().size(), 1u);
    const std::string shortened = server.logEntries().back()["request"]["comment"].get<std::string>();
    EXPECT_LT(shortened.size(), RemoteLog::kMaxPostBytes);
    EXPECT_GT(shortened.size(), RemoteLog::kMaxPostBytes - 4096);
    EXPECT_TRUE(shortened.starts_with("\u00e9hhh"));
    // The shortened text ends in an ellipsis after the kept bytes.
    EXPECT_TRUE(shortened.ends_with("h\u2026"));

    Fault down = Fault::withBody(500, "down");
    down.count = 2;
    server.setFault(Route::logger, down);
    // 600 KiB each: two of them, 1,228,800 bytes, are more than the 1 MB a post may carry.
    const std::string large(600 * 1024, 'l');
    postRecord("b1@x.com", large);
    postRecord("b2@x.com", large);
    postRecord("b3@x.com", large);
    ASSERT_TRUE(waitForEmptyBuffer());
    const std::vector<Value> entries = server.logEntries();
    // Entry 0 is the shortened one from the first part.
    ASSERT_EQ(entries.size(), 4u);
    for (std::size_t i = 1; i < 4; ++i) {
        EXPECT_EQ(entries[i]["request"]["userName"], "b" + std::to_string(i) + "@x.c**");
        EXPECT_EQ(entries[i]["request"]["comment"], large);
    }
    // Two of them do not fit one post: once the logger is back, each goes in a post of its own.
    std::vector<int> statuses;
    for (const auto& post : server.requests(Route::logger)) {
        EXPECT_LE(post.bodySize, RemoteLog::kMaxPostBytes);
        statuses.push_back(post.status);
    }
    // The first 200 is a1's send, the two 500s use up the fault on b1's and b2's posts, and b3's
    // post then delivers the three kept entries in three posts.
    EXPECT_EQ(statuses, (std::vector<int>{200, 500, 500, 200, 200, 200}));
}

TEST_F(RemoteLogTest, UndeliveredEntriesTravelAgainUntilTheLoggerTakesThem) {
    Fault down = Fault::withBody(500, "down");
    down.count = 2;
    server.setFault(Route::logger, down);
    postRecord("a1@x.com");
    postRecord("b2@x.com");
    EXPECT_EQ(app().logArray().size(), 2u);
    Fault dropOnce = Fault::dropped();
    dropOnce.count = 1;
    server.setFault(Route::logger, dropOnce);
    postRecord("c3@x.com");
    EXPECT_EQ(app().logArray().size(), 3u);
    // Each 500 answer prints a failure line; the connection that got no reply prints only a bare
    // status line.
    EXPECT_EQ(linesStartingWith("log api failed-------------"), 2u);
    EXPECT_EQ(linesStartingWith("log api status-------------"), 1u);

    postRecord("d4@x.com");
    EXPECT_TRUE(app().logArray().empty());
    EXPECT_EQ(linesStartingWith("log api sucess-------------"), 1u);
    const auto sends = server.requests(Route::logger);
    ASSERT_EQ(sends.size(), 4u);
    // The last post carries all four entries, oldest first.
    const Value last = Value::parse(sends.back().body);
    ASSERT_EQ(last.size(), 4u);
    EXPECT_EQ(last[0]["request"]["userName"], "a1@x.c**");
    EXPECT_EQ(last[3]["request"]["userName"], "d4@x.c**");
}

// The record post itself uses the API key, but the log send must not carry it.
TEST_F(RemoteLogTest, SendsThePrettyPrintedBufferWithoutTheAPIKey) {
    postRecord("someone@example.org");
    const auto sends = server.requests(Route::logger);
    ASSERT_EQ(sends.size(), 1u);
    EXPECT_EQ(sends[0].method, "POST");
    EXPECT_EQ(sends[0].path, "/development/feedback-logger/api/logger");
    EXPECT_EQ(sends[0].header("Content-Type"), "application/json");
    EXPECT_FALSE(sends[0].hasHeader("X-API-Key"));
    EXPECT_NE(sends[0].body.find("\n"), std::string::npos) << "pretty-printed";
    EXPECT_TRUE(Value::parse(sends[0].body).is_array());
    EXPECT_TRUE(consoleShows("log api calleddd-------------"));
    EXPECT_TRUE(consoleShows("status code--200-----------"));
}

// A 200 answer removes what that send carried, not what was appended while it was on its way.
TEST_F(RemoteLogTest, EntriesAppendedDuringASendStay) {
    // A RemoteLog of its own, apart from AppManager's shared buffer.
    RemoteLog log;
    log.setBaseURL(server.baseURL());
    log.append(Value{{"n", 1}});

    // Hold the session's callback queue so the logger's answer waits until the second entry is in.
    std::promise<void> release;
    std::shared_future<void> gate = release.get_future().share();
    // A task waiting on the gate holds the callback queue, so the logger's answer cannot be
    // handled until release.
    net::URLSession::shared().callbackQueue().async([gate] { gate.wait(); });
    log.send();
    // The server has the post before the second append, so entry 2 is not in what was sent.
    ASSERT_TRUE(server.waitForRequests(Route::logger, 1, kWaitSeconds));
    log.append(Value{{"n", 2}});
    release.set_value();
    // Queues an empty block and waits for it, so the completion behind the gate has run.
    net::URLSession::shared().callbackQueue().sync([] {});
    ASSERT_TRUE(waitUntil([&] { return consoleShows("log api sucess-------------"); }));

    EXPECT_EQ(log.entries(), std::vector<Value>{(Value{{"n", 2}})});
    EXPECT_EQ(server.logEntries(), std::vector<Value>{(Value{{"n", 1}})});
}

TEST_F(RemoteLogTest, WithoutALoggerAddressNothingIsKeptOrSent) {
    // With an empty address the record post still succeeds, but no entry is buffered and no log
    // send is made.
    app().setLoggerBaseURL("");
    testing::Calls<bool, std::string> calls;
    app().fetchPostSubmitFeedback(Value{{"userName", "a1@x.com"}}, server.baseURL(), devserver::kSampleAPIKey,
                                  calls.callback());
    ASSERT_TRUE(waitForCall(calls));
    base::RunLoop::main().runUntilIdle();
    EXPECT_TRUE(std::get<0>(calls.last()));
    EXPECT_TRUE(app().logArray().empty());
    EXPECT_EQ(app().loggerURL(), "");

    RemoteLog log;
    log.setBaseURL(server.baseURL());
    log.append(Value{{"n", 1}});
    // Clearing the address empties the buffer, and unlike an unparseable address it prints no
    // error.
    log.setBaseURL("");
    log.append(Value{{"n", 2}});
    log.send();
    EXPECT_TRUE(log.entries().empty());
    EXPECT_TRUE(server.requests(Route::logger).empty());
    EXPECT_FALSE(consoleShows("Invalid logger address: "));
}

TEST_F(RemoteLogTest, AnUnreachableLoggerKeepsOnlyTheNewestEntries) {
    RemoteLog log;
    log.setBaseURL(server.baseURL());
    // 30 more appends than the buffer holds, with no send between them.
    const int appended = RemoteLog::kMaxEntries + 30;
    for (int n = 0; n < appended; ++n) {
        log.append(Value{{"n", n}});
    }
    const std::vector<Value> kept = log.entries();
    ASSERT_EQ(kept.size(), RemoteLog::kMaxEntries);
    // The 30 oldest entries, n 0 to 29, were dropped.
    EXPECT_EQ(kept.front(), (Value{{"n", 30}}));
    EXPECT_EQ(kept.back(), (Value{{"n", appended - 1}}));

    log.send();
    ASSERT_TRUE(waitUntil([&] { return consoleShows("log api sucess-------------"); }));
    EXPECT_EQ(server.logEntries(), kept);
    EXPECT_TRUE(log.entries().empty());
}

TEST_F(RemoteLogTest, AnAddressThatDoesNotParseSendsNothing) {
    RemoteLog log;
    log.setBaseURL("not a logger");
    log.append(Value{{"n", 1}});
    log.send();
    // Unlike an empty address, an unparseable one keeps the entry, prints an error and sends no
    // request at all.
    EXPECT_EQ(log.entries().size(), 1u);
    EXPECT_TRUE(consoleShows("Invalid logger address: "));
    EXPECT_TRUE(server.requests().empty());
}

}  // namespace
}  // namespace velk
