/*
 * Checks the feedback record POST to /feedback/api/db. fetchPostSubmitFeedback sends the record as
 * JSON with the API key and succeeds only on a 2xx reply. Each post then schedules one remote log
 * entry carrying a masked copy of the record and the identity current when the post was made. A
 * hand-written keep-alive server shows that a post whose reply is lost on a reused connection goes
 * out once. Bad addresses or records send nothing and log nothing.
 */
#include "ServiceClientFixture.hpp"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <mutex>
#include <thread>

namespace velk {
namespace {

using base::Value;
using devserver::Fault;
using devserver::Route;

class RecordPostExchangeTest : public testing::ServiceClientFixture {
protected:
    // The record post completes before its log send is answered, so tests that read log entries
    // follow post with waitForLogSend.
    std::tuple<bool, std::string> post(const Value& record, const std::string& endPoint) {
        testing::Calls<bool, std::string> calls;
        app().fetchPostSubmitFeedback(record, endPoint, devserver::kSampleAPIKey, calls.callback());
        return onlyCall(calls);
    }

    // Runs the main loop until the log send that the post scheduled has been answered.
    void waitForLogSend(std::size_t sends) {
        // First waits until the logger route has received at least `sends` requests, then until
        // that many answers have come back, so entries read afterwards include the latest one.
        EXPECT_TRUE(waitUntil([&] { return server.requests(Route::logger).size() >= sends; }));
        EXPECT_TRUE(waitForLogAnswers(sends));
    }

    // The userName is an e-mail so the masked log copy can be told apart from the posted original.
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
    // Counts logger requests across iterations, since every post, successful or not, adds one log
    // send.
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

// A loopback server that keeps its connections open, answers the first record post and closes the connection
// on every later one without a reply, as a server that stored a record and then fell over.
class KeepAliveRecordServer {
public:
    // Binds to port 0 on loopback so the system picks a free port, then reads it back with
    // getsockname for baseURL.
    KeepAliveRecordServer() {
        listener_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address);
        ::listen(listener_, 8);
        socklen_t length = sizeof address;
        ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length);
        port_ = ntohs(address.sin_port);
        thread_ = std::thread([this] { serve(); });
    }
    // Shutting the listener down ends serve's accept loop, so its thread joins and readers_ stops
    // growing. Shutting the open connections then makes each reader's recv return, so every reader
    // can be joined.
    ~KeepAliveRecordServer() {
        ::shutdown(listener_, SHUT_RDWR);
        thread_.join();
        {
            std::lock_guard lock(mutex_);
            for (int connection : open_) {
                ::shutdown(connection, SHUT_RDWR);
            }
        }
        for (std::thread& reader : readers_) {
            reader.join();
        }
        ::close(listener_);
    }
    std::string baseURL() const { return "http://127.0.0.1:" + std::to_string(port_); }
    int posts() const { return posts_; }

private:
    // Each connection has its own reader, so a kept-alive one never holds up the next.
    void serve() {
        for (int connection; (connection = ::accept(listener_, nullptr, nullptr)) >= 0;) {
            std::lock_guard lock(mutex_);
            open_.push_back(connection);
            readers_.emplace_back([this, connection] { answer(connection); });
        }
    }
    // Replies only to the very first request across all connections, with a 200 keep-alive and an
    // empty JSON body. Any later request is counted in posts_, and its connection is closed
    // without a reply, so the client sees a dropped response.
    void answer(int connection) {
        while (readRequest(connection)) {
            if (++posts_ > 1) {
                break;
            }
            const std::string reply = "HTTP/1.1 200 OK\r\nContent-Length: 2\r\nConnection: keep-alive\r\n\r\n{}";
            ::send(connection, reply.data(), reply.size(), MSG_NOSIGNAL);
        }
        std::lock_guard lock(mutex_);
        std::erase(open_, connection);
        ::close(connection);
    }
    // Reads one request, head and body; false when the client closed the connection.
    static bool readRequest(int connection) {
        std::string received;
        char buffer[4096];
        std::size_t headEnd = std::string::npos;
        std::size_t length = 0;
        // Reads until the blank line ending the head is seen and the buffer holds the head, its
        // 4-byte terminator and the body. For example, a head ending at 100 with Content-Length 50
        // needs 154 bytes.
        while (headEnd == std::string::npos || received.size() < headEnd + 4 + length) {
            const ssize_t got = ::recv(connection, buffer, sizeof buffer, 0);
            if (got <= 0) {
                return false;
            }
            received.append(buffer, static_cast<std::size_t>(got));
            if (headEnd == std::string::npos && (headEnd = received.find("\r\n\r\n")) != std::string::npos) {
                const std::size_t field = received.find("Content-Length: ");
                // A missing field gives npos, which fails the comparison, as does a Content-Length
                // found only after the head; either way the body length is zero.
                length = field < headEnd ? std::stoul(received.substr(field + 16)) : 0;
            }
        }
        return true;
    }

    int listener_ = -1;
    int port_ = 0;
    std::atomic<int> posts_{0};
    std::mutex mutex_;
    std::vector<int> open_;
    std::vector<std::thread> readers_;
    std::thread thread_;
};

TEST_F(RecordPostExchangeTest, ARecordWhoseReplyIsDroppedOnAReusedConnectionIsSentOnce) {
    KeepAliveRecordServer keeper;
    ASSERT_TRUE(std::get<0>(post(record, keeper.baseURL())));
    const auto [success, body] = post(record, keeper.baseURL());
    EXPECT_FALSE(success);
    // A count of exactly 2 shows the second record went out once; a resend on a new connection
    // would have made it 3.
    EXPECT_EQ(keeper.posts(), 2) << "the dropped post was sent again";
    // Drains the work the posts queued before keeper closes its sockets.
    base::RunLoop::main().runUntilIdle();
}

TEST_F(RecordPostExchangeTest, TheEntryCarriesTheIdentityOfWhenThePostWasMade) {
    testing::Calls<bool, std::string> calls;
    // The identity is taken when the post is made, so changing stringOrgId before the reply leaves
    // the entry's orgId at org-1.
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
    // Turning the main loop first lets any log send the posts had queued run before the empty
    // server and log array are checked.
    base::RunLoop::main().runUntilIdle();
    EXPECT_TRUE(server.requests().empty());
    EXPECT_TRUE(app().logArray().empty());
}

}  // namespace
}  // namespace velk
