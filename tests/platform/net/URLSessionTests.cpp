/*
 * Drives URLSession against a local development server started before each test. The tests cover
 * methods, status codes, headers, timeouts, size limits, dropped connections, thread scheduling,
 * address and redirect rules, file uploads, prompt wake-up and cancellation. Requests go out
 * through SessionWaiter, which resumes a task and blocks until its completion arrives. The server
 * records every request it received per route and can be given a fault per route that shapes its
 * replies. A fault is set before the request it shapes, and the server's record is read only after
 * the completion.
 */
#include <gtest/gtest.h>
#include <sched.h>

#include <fstream>
#include <set>
#include <thread>

#include "devserver/DevServer.hpp"
#include <velk/net/URLError.hpp>
#include <velk/net/URLSession.hpp>
#include "platform/net/SessionWaiter.hpp"
#include "support/TempDir.hpp"
#include "support/ThreadScheduling.hpp"

namespace velk::net {
namespace {

using devserver::DevServer;
using devserver::Fault;
using devserver::Route;
using testing::SessionWaiter;

class URLSessionTest : public ::testing::Test {
protected:
    // Each test gets a fresh server, and a failed start stops the test before any request is made.
    void SetUp() override { ASSERT_TRUE(server.start()) << server.errorMessage(); }

    // baseURL comes from the running server, so addresses are only valid after SetUp.
    std::string address(const std::string& path) const { return server.baseURL() + path; }

    // The configuration GET with a JSON content type and the sample key; the timeout is passed
    // straight to the request.
    URLRequest configRequest(double timeout = 60) const {
        URLRequest request(address("/feedback/api/config?version=1.0&orgId=o1&prodId=p1&lang=en"), timeout);
        request.setValue("application/json", "Content-Type");
        request.setValue(devserver::kSampleAPIKey, "X-API-Key");
        return request;
    }

    // PUT goes to the storage route and any other method to the record route; an empty body leaves
    // httpBody untouched, so no body is set.
    URLRequest recordRequest(const std::string& method, const std::string& body) const {
        URLRequest request(address(method == "PUT" ? "/storage/P1/2.0/note.txt" : "/feedback/api/db"));
        request.httpMethod = method;
        request.setValue("application/json", "Content-Type");
        request.setValue(devserver::kSampleAPIKey, "X-API-Key");
        if (!body.empty()) {
            request.httpBody = body;
        }
        return request;
    }

    DevServer server;
    SessionWaiter waiter;
};

TEST_F(URLSessionTest, EachMethodReachesTheServerAndCompletesOnTheCallbackQueue) {
    struct Case {
        std::string method;
        std::string body;
        Route route;
    };
    // One request per method, each to its own route on a fresh server, so each case finds exactly
    // one recorded request.
    const Case cases[] = {
        {"GET", "", Route::configuration},
        {"POST", R"({"feedbackType":"FEEDBACK","userName":"a@b.com"})", Route::record},
        {"PUT", "plain bytes\r\nwith a line break", Route::storagePut},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.method);
        auto request = c.method == "GET" ? configRequest() : recordRequest(c.method, c.body);
        auto outcome = waiter.send(request);
        ASSERT_FALSE(outcome.error) << outcome.error->description;
        ASSERT_TRUE(outcome.response);
        EXPECT_EQ(outcome.response->statusCode, 200);
        ASSERT_TRUE(outcome.data);
        // The completion must run on the session's callback queue, on a thread other than the
        // test's.
        EXPECT_TRUE(outcome.onCallbackQueue);
        EXPECT_NE(outcome.thread, std::this_thread::get_id());

        auto received = server.requests(c.route);
        ASSERT_EQ(received.size(), 1u);
        EXPECT_EQ(received[0].method, c.method);
        EXPECT_EQ(received[0].body, c.body);
        // GET must carry no Content-Length at all; the others must give the exact body size, e.g.
        // 30 for the PUT's line, with its two-byte line break counted.
        EXPECT_EQ(received[0].header("Content-Length").value_or("none"), c.method == "GET" ? "none" : std::to_string(c.body.size()));
    }
    // outcomes()[0] is the GET, the first case, whose JSON carries the localized button text the
    // dev server serves.
    auto config = base::parseJSON(*waiter.outcomes()[0].data);
    ASSERT_TRUE(config);
    EXPECT_EQ(base::textOr(base::dictOr(*config, "localeString"), "velk_ok_button_title"), "OK");
    EXPECT_EQ(waiter.outcomes()[0].response->value("content-type"), "application/json");
}

TEST_F(URLSessionTest, StatusCodesAndEmptyBodiesAreRepliesNotFailures) {
    struct Case {
        Fault fault;
        int status;
        std::string body;
    };
    // Every case must complete with a response and data, not an error; isSuccess is expected below
    // 300, so 201 and 204 count as success and 404 and 500 do not.
    const Case cases[] = {
        {Fault::withBody(500, "{}"), 500, "{}"},
        {Fault::withBody(404, "missing"), 404, "missing"},
        {Fault::withBody(201, R"({"ok":true})"), 201, R"({"ok":true})"},
        {Fault::emptyBody(), 200, ""},
        {Fault::withBody(204, ""), 204, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.status);
        server.setFault(Route::configuration, c.fault);
        auto outcome = waiter.send(configRequest());
        EXPECT_FALSE(outcome.error);
        ASSERT_TRUE(outcome.response);
        EXPECT_EQ(outcome.response->statusCode, c.status);
        EXPECT_EQ(outcome.response->isSuccess(), c.status < 300);
        ASSERT_TRUE(outcome.data) << "a reply always comes with a body";
        EXPECT_EQ(*outcome.data, c.body);
    }
}

TEST_F(URLSessionTest, HeadersGoOutAsGivenWithEmptyValuesAndNoExpect) {
    // 3 << 20 is 3145728 bytes, a body large enough for the Expect check below to matter.
    URLRequest request = recordRequest("POST", std::string(3 << 20, 'x'));
    // Setting the key to empty replaces it in place, so it keeps its position after Content-Type
    // and must still be sent.
    request.setValue("", "X-API-Key");
    request.setValue("first", "X-Order");
    request.addValue("second", "X-Order");
    auto outcome = waiter.send(request);
    ASSERT_FALSE(outcome.error) << outcome.error->description;
    EXPECT_EQ(outcome.response->statusCode, 401) << "an empty API key is sent, and refused";

    auto received = server.requests(Route::record).at(0);
    EXPECT_EQ(received.header("X-API-Key"), "");
    EXPECT_EQ(received.header("X-Order"), "first,second");
    EXPECT_EQ(received.header("Content-Type"), "application/json");
    EXPECT_FALSE(received.hasHeader("Expect")) << "a large body must not wait for 100-continue";
    // Only the headers this request set are compared, since the client adds others, such as Host,
    // whose place is not checked.
    std::vector<std::string> order;
    for (const auto& [name, value] : received.headers) {
        if (name.starts_with("X-") || name == "Content-Type") {
            order.push_back(name);
        }
    }
    EXPECT_EQ(order, (std::vector<std::string>{"Content-Type", "X-API-Key", "X-Order"}));
    EXPECT_EQ(received.bodySize, 3u << 20);
}

TEST_F(URLSessionTest, ARequestCarriesNothingOfTheOneBeforeIt) {
    // Each request after the first goes out on a handle an earlier one gave back.
    URLRequest post = recordRequest("POST", R"({"feedbackType":"BUG"})");
    post.setValue("kept?", "X-Extra");
    URLRequest get(address("/feedback/api/config?version=1.0&orgId=o1&prodId=p1&lang=en"));
    // The order POST, bare GET, POST, keyed GET puts the unkeyed GET right after a request with a
    // key, a body and X-Extra, so any leftover would show on it.
    for (const URLRequest& request : {post, get, post, configRequest()}) {
        auto outcome = waiter.send(request);
        ASSERT_FALSE(outcome.error) << outcome.error->description;
    }

    // gets[0] is the bare GET and gets[1] the keyed configRequest.
    auto gets = server.requests(Route::configuration);
    ASSERT_EQ(gets.size(), 2u);
    EXPECT_EQ(gets[0].method, "GET");
    EXPECT_FALSE(gets[0].hasHeader("X-API-Key")) << "the key of the request before went out again";
    EXPECT_FALSE(gets[0].hasHeader("X-Extra"));
    // A body length left over from the POST would show here.
    EXPECT_FALSE(gets[0].hasHeader("Content-Length"));
    EXPECT_EQ(gets[0].body, "");
    EXPECT_EQ(gets[1].header("X-API-Key"), devserver::kSampleAPIKey);
    auto posts = server.requests(Route::record);
    ASSERT_EQ(posts.size(), 2u);
    // posts[1] is the POST sent after the bare GET, which must still carry its own header and
    // body.
    EXPECT_EQ(posts[1].method, "POST");
    EXPECT_EQ(posts[1].body, R"({"feedbackType":"BUG"})");
    EXPECT_EQ(posts[1].header("X-Extra"), "kept?");
}

TEST_F(URLSessionTest, InactivityBeyondTheTimeoutFailsWithTimedOut) {
    // The reply is delayed well beyond the request's timeout of 1, so only the session's own timer
    // can end the wait.
    server.setFault(Route::configuration, Fault::delayed(30));
    auto outcome = waiter.send(configRequest(1));
    ASSERT_TRUE(outcome.error);
    EXPECT_EQ(outcome.error->domain, URLError::kDomain);
    EXPECT_EQ(outcome.error->code, URLError::timedOut);
    // A time-out gives neither data nor a response, only the error.
    EXPECT_FALSE(outcome.data);
    EXPECT_FALSE(outcome.response);
}

TEST_F(URLSessionTest, AReplyThatDripsFailsWithTimedOut) {
    // The reply arrives a little at a time, so no single gap reaches the timeout; the request must
    // still fail as timed out.
    server.setFault(Route::configuration, Fault::dripped(0.02));
    auto outcome = waiter.send(configRequest(1));
    ASSERT_TRUE(outcome.error);
    EXPECT_EQ(outcome.error->code, URLError::timedOut) << outcome.error->description;
    EXPECT_FALSE(outcome.response);
}

TEST_F(URLSessionTest, AReplyLargerThanTheLimitFailsWhetherDeclaredOrNot) {
    struct Case {
        const char* name;
        Fault fault;
    };
    // One reply declares 1001 bytes up front; the other streams chunks with no end, so the limit
    // must also be enforced on the bytes actually received.
    const Case cases[] = {
        {"declared length", Fault::withBody(200, std::string(1001, 'x'))},
        {"endless chunks", Fault::dripped(0)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        server.setFault(Route::configuration, c.fault);
        URLRequest request = configRequest();
        // A limit of 1000: the failing cases go past it, and the check after the loop shows that
        // exactly 1000 bytes pass.
        request.maximumReplySize = 1000;
        auto outcome = waiter.send(request);
        ASSERT_TRUE(outcome.error);
        EXPECT_EQ(outcome.error->code, URLError::dataLengthExceedsMaximum) << outcome.error->description;
        EXPECT_NE(outcome.error->description.find("1000 bytes"), std::string::npos);
        EXPECT_FALSE(outcome.data);
        EXPECT_FALSE(outcome.response);
    }
    server.setFault(Route::configuration, Fault::withBody(200, std::string(1000, 'x')));
    URLRequest atTheLimit = configRequest();
    atTheLimit.maximumReplySize = 1000;
    EXPECT_EQ(waiter.send(atTheLimit).data, std::string(1000, 'x'));
}

TEST_F(URLSessionTest, DroppedConnectionIsATransportFailure) {
    // A dropped connection is tried on a GET and on a PUT whose body is 1 << 20 = 1048576 bytes.
    for (Route route : {Route::configuration, Route::storagePut}) {
        SCOPED_TRACE(devserver::routeName(route));
        server.setFault(route, Fault::dropped());
        auto outcome = waiter.send(route == Route::configuration ? configRequest()
                                                                 : recordRequest("PUT", std::string(1 << 20, 'y')));
        ASSERT_TRUE(outcome.error);
        EXPECT_EQ(outcome.error->code, URLError::networkConnectionLost) << outcome.error->description;
        EXPECT_FALSE(outcome.data);
        EXPECT_FALSE(outcome.response);
    }
}

// A library keeps the scheduling its host gave it: the session's threads (its network worker and its completions'
// thread) run as the thread that made the session, a host's batch job or lower or higher priority alike.
TEST_F(URLSessionTest, ItsThreadsKeepTheSchedulingOfTheThreadThatMadeIt) {
    // Each case pairs a scheduling policy with a second value; a case the system refuses is
    // skipped rather than failed.
    const testing::ThreadScheduling cases[] = {{SCHED_OTHER, 10}, {SCHED_BATCH, 10}, {SCHED_OTHER, -5}};
    int ran = 0;
    for (const auto& wanted : cases) {
        SCOPED_TRACE(::testing::PrintToString(wanted));
        bool permitted = false;
        std::optional<testing::TaskOutcome> outcome;
        std::vector<testing::ThreadScheduling> made;
        // On a thread of its own, so that the runner's scheduling stays as it was.
        std::thread host([&] {
            permitted = testing::setThreadScheduling(wanted);
            if (!permitted) return;
            // Threads present before the session is made are excluded, so only those it starts are
            // checked.
            const std::set<pid_t> before = testing::threadIds();
            // The session lives inside the host thread, so it is destroyed, with its threads,
            // before join returns.
            URLSession session;
            std::vector<pid_t> sessionThreads;  // not the server's, which serves each request on a thread of its own
            for (pid_t thread : testing::threadIds()) {
                if (!before.contains(thread)) sessionThreads.push_back(thread);
            }
            SessionWaiter sessionWaiter(session);
            outcome = sessionWaiter.send(configRequest());
            // Read once both have worked: a thread may change its own scheduling when it starts its work.
            for (pid_t thread : sessionThreads) made.push_back(testing::threadScheduling(thread));
        });
        host.join();
        if (!permitted) continue;  // a higher priority, without the privilege to ask for one
        ++ran;
        // ASSERT inside the loop ends the whole test at the first failing case.
        ASSERT_TRUE(outcome && !outcome->error);
        EXPECT_GE(made.size(), 2u) << "the network worker and the completions' thread";
        for (const auto& scheduling : made) EXPECT_EQ(scheduling, wanted);
    }
    // ran counts the cases the system allowed; with none, the test is skipped rather than reported
    // as passed.
    if (ran == 0) GTEST_SKIP() << "this system permits no change of a thread's scheduling";
}

TEST_F(URLSessionTest, AddressesThatDoNotParseOrAreNotHTTPFailAtOnce) {
    struct Case {
        std::string address;
        int code;
    };
    // Addresses that do not parse must fail as badURL, and addresses that parse but are not HTTP
    // as unsupportedURL; none may reach the server.
    const Case cases[] = {
        {"not an address", URLError::badURL},
        {"", URLError::badURL},
        {"http://", URLError::badURL},
        {"http://exa mple.com/", URLError::badURL},
        {"ftp://127.0.0.1/file", URLError::unsupportedURL},
        {"file:///etc/passwd", URLError::unsupportedURL},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.address);
        auto outcome = waiter.send(URLRequest(c.address));
        ASSERT_TRUE(outcome.error);
        EXPECT_EQ(outcome.error->code, c.code);
        // The description must quote the address, so even the empty one shows as a pair of quote
        // marks.
        EXPECT_NE(outcome.error->description.find("\"" + c.address + "\""), std::string::npos) << outcome.error->description;
        // Even an immediate failure is delivered on the callback queue.
        EXPECT_TRUE(outcome.onCallbackQueue);
    }
    EXPECT_TRUE(server.requests().empty());
}

TEST_F(URLSessionTest, RedirectsAreFollowedOnlyToHTTPAndKeepTheKeyOnItsHost) {
    std::string port = std::to_string(server.port());
    struct Case {
        std::string location;
        bool keepsKey;
    };
    // The cases are an absolute address to the same host and port, a relative one, and localhost
    // on the same port. localhost is a different host name, so the key must be dropped even though
    // the server still receives the request.
    const Case followed[] = {
        {"http://127.0.0.1:" + port + "/moved/here", true},
        {"/moved/relative", true},
        {"http://localhost:" + port + "/moved/elsewhere", false},
    };
    for (const auto& c : followed) {
        SCOPED_TRACE(c.location);
        Fault fault = Fault::redirect(c.location, 307);
        fault.count = 1;
        server.setFault(Route::configuration, fault);
        std::size_t before = server.requests().size();
        auto outcome = waiter.send(configRequest());
        ASSERT_FALSE(outcome.error) << outcome.error->description;
        EXPECT_EQ(outcome.response->statusCode, 404) << "the target is an unknown path of the server";
        auto requests = server.requests();
        // Exactly two new requests: the original and the one to the redirect target.
        ASSERT_EQ(requests.size(), before + 2);
        const auto& second = requests.back();
        EXPECT_EQ(second.path.rfind("/moved/", 0), 0u);
        EXPECT_EQ(second.header("Content-Type"), "application/json");
        EXPECT_EQ(second.hasHeader("X-API-Key"), c.keepsKey);
        // The response's url is the final address after the redirect, not the one requested.
        EXPECT_NE(outcome.response->url.find("/moved/"), std::string::npos);
    }

    // Redirects to ftp, file and gopher must fail as unsupportedURL without being followed, so the
    // server records only the first request.
    for (const std::string& refused : {"ftp://127.0.0.1:" + port + "/x", std::string("file:///etc/passwd"),
                                       std::string("gopher://example.com/")}) {
        SCOPED_TRACE(refused);
        server.setFault(Route::configuration, Fault::redirect(refused));
        std::size_t before = server.requests().size();
        auto outcome = waiter.send(configRequest());
        ASSERT_TRUE(outcome.error);
        EXPECT_EQ(outcome.error->code, URLError::unsupportedURL);
        EXPECT_NE(outcome.error->description.find(refused), std::string::npos);
        EXPECT_EQ(server.requests().size(), before + 1);
    }
}

TEST_F(URLSessionTest, SeeOtherTurnsAPostIntoAGetWithoutBody) {
    // 303 See Other: the follow-up must be a GET to the given path.
    Fault fault = Fault::redirect(address("/after/post"), 303);
    fault.count = 1;
    server.setFault(Route::record, fault);
    auto outcome = waiter.send(recordRequest("POST", R"({"a":1})"));
    ASSERT_FALSE(outcome.error);
    auto last = server.requests().back();
    EXPECT_EQ(last.method, "GET");
    EXPECT_EQ(last.path, "/after/post");
    EXPECT_EQ(last.bodySize, 0u);
    // With no body, the follow-up must also drop the Content-Type that described the body.
    EXPECT_FALSE(last.hasHeader("Content-Type"));
}

TEST_F(URLSessionTest, UploadFromFileStreamsItsBytesAndAnUnreadableFileSendsNothing) {
    testing::TempDir dir;
    std::string path = dir.file("payload.bin");
    std::string bytes;
    // 5 << 20 = 5242880 bytes cycling through 0 to 250 (e.g. i = 9 gives 279 % 251 = 28), so a
    // chunk in the wrong place would change the content.
    for (int i = 0; i < (5 << 20); ++i) {
        bytes += static_cast<char>(i * 31 % 251);
    }
    std::ofstream(path, std::ios::binary) << bytes;

    // The request's own body is empty; the bytes come from the file URL.
    auto outcome = waiter.run(URLSession::shared().uploadTask(recordRequest("PUT", ""), base::URL::fileURL(path),
                                                              waiter.completion()));
    ASSERT_FALSE(outcome.error) << outcome.error->description;
    EXPECT_EQ(outcome.response->statusCode, 200);
    auto put = server.requests(Route::storagePut).at(0);
    EXPECT_EQ(put.bodySize, bytes.size());
    // EXPECT_TRUE on == keeps a mismatch from printing 5 MiB of bytes twice.
    EXPECT_TRUE(put.body == bytes);

    // A missing file and a directory must both fail with an error that names the path and no
    // response.
    for (const std::string& unreadable : {dir.file("missing.bin"), dir.path()}) {
        SCOPED_TRACE(unreadable);
        auto failed = waiter.run(
            URLSession::shared().uploadTask(recordRequest("PUT", ""), base::URL::fileURL(unreadable), waiter.completion()));
        ASSERT_TRUE(failed.error);
        EXPECT_NE(failed.error->description.find(unreadable), std::string::npos);
        EXPECT_FALSE(failed.response);
    }
    // Only the first upload reached the server.
    EXPECT_EQ(server.requests(Route::storagePut).size(), 1u);
}

// The worker stays awake a moment after a transfer, or after a task is said to be coming, and sleeps after that;
// either way a new task must start at once. A task it failed to wake for would wait for its idle poll, a whole
// second. A task said to be coming that never comes holds nothing up.
TEST_F(URLSessionTest, ATaskStartsAtOnceWhetherTheWorkerIsAwakeOrAsleep) {
    // With no pause each task follows the last at once; a 5 ms pause gives the worker time to fall
    // asleep in between.
    for (auto pause : {std::chrono::milliseconds(0), std::chrono::milliseconds(5)}) {
        SCOPED_TRACE("pause " + std::to_string(pause.count()) + " ms");
        for (int i = 0; i < 10; ++i) {
            std::this_thread::sleep_for(pause);
            const std::size_t before = waiter.count();
            // i % 3 picks the case: 0 sends unannounced, 1 announces and sends, 2 only announces;
            // e.g. i = 5 gives 2, so task 5 is never sent.
            if (i % 3 != 0) URLSession::shared().expectTask();
            if (i % 3 == 2) continue;  // said to be coming, and never sent
            URLSession::shared().dataTask(configRequest(), waiter.completion())->resume();
            // 0.8 s is under the one-second idle poll, so a missed wake-up fails here.
            ASSERT_TRUE(waiter.waitFor(before + 1, 0.8)) << "task " << i;
        }
    }
}

TEST_F(URLSessionTest, CancelCompletesOnceWithCancelled) {
    server.setFault(Route::configuration, Fault::delayed(30));
    // The delayed reply keeps this task running long enough to be cancelled mid-flight.
    auto running = URLSession::shared().dataTask(configRequest(), waiter.completion());
    running->resume();
    running->cancel();
    waiter.waitFor(1);

    auto unstarted = URLSession::shared().dataTask(configRequest(), waiter.completion());
    // Cancelling before resume must still complete the task, and the resume after it must not
    // start it.
    unstarted->cancel();
    unstarted->resume();
    waiter.waitFor(2);

    // A later task's completion is queued behind anything the cancelled ones could still deliver.
    running->cancel();
    server.clearFaults();
    // send waits for one more outcome, and the size check of three below shows that neither cancel
    // produced a second completion.
    waiter.send(configRequest());

    auto outcomes = waiter.outcomes();
    ASSERT_EQ(outcomes.size(), 3u);
    for (int i : {0, 1}) {
        ASSERT_TRUE(outcomes[i].error);
        EXPECT_EQ(outcomes[i].error->code, URLError::cancelled);
        EXPECT_FALSE(outcomes[i].data);
    }
    // The third outcome is the fresh request after clearFaults, which must succeed.
    EXPECT_FALSE(outcomes[2].error);
}

TEST_F(URLSessionTest, DestroyingASessionCancelsWhatIsRunning) {
    server.setFault(Route::configuration, Fault::delayed(30));
    // A session of its own, so destroying it leaves the shared session untouched.
    auto session = std::make_unique<URLSession>();
    SessionWaiter own(*session);
    session->dataTask(configRequest(), own.completion())->resume();
    // No wait follows the reset: the count is read at once, so the destructor must deliver the
    // cancelled completion before it returns.
    session.reset();
    ASSERT_EQ(own.count(), 1u);
    auto outcome = own.outcomes()[0];
    ASSERT_TRUE(outcome.error);
    EXPECT_EQ(outcome.error->code, URLError::cancelled);
}

}  // namespace
}  // namespace velk::net
