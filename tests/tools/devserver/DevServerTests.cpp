/*
 * Exercises the development server that answers the agent's feedback, storage, logger and survey
 * routes. Each test starts a DevServer, optionally on its own store folder or with limits and keys
 * set, and sends real HTTP through the shared URLSession via a SessionWaiter, or raw bytes through
 * a RawConnection. It then checks the reply, the server's list of received requests and the files
 * under its store. Uploads go in through tokens, signed addresses or the API key. Posted records
 * are numbered into folders that copy the media they name, logger and survey posts are appended to
 * files, and per-route faults alter replies. The connection tests cover deadlines, limits and
 * eviction.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <sstream>

#include "devserver/DevServer.hpp"
#include <velk/net/URLSession.hpp>
#include "platform/net/SessionWaiter.hpp"
#include "support/ReadFile.hpp"
#include "support/TempDir.hpp"
#include "RawConnection.hpp"

namespace velk::devserver {
namespace {

namespace fs = std::filesystem;
using net::URLRequest;
using testing::SessionWaiter;
using testing::readFile;
using testing::RawConnection;


// Lists the regular files below folder, relative to it and sorted so that comparisons do not
// depend on directory order. Empty directories add nothing, and the iterator throws if folder does
// not exist.
std::vector<std::string> filesUnder(const std::string& folder) {
    std::vector<std::string> files;
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        if (entry.is_regular_file()) {
            files.push_back(fs::relative(entry.path(), folder).string());
        }
    }
    std::sort(files.begin(), files.end());
    return files;
}

class DevServerTest : public ::testing::Test {
protected:
    // Each fixture test gets a started server on its default options. A failed start stops the
    // test with the server's own message.
    void SetUp() override { ASSERT_TRUE(server.start()) << server.errorMessage(); }

    // A path starting with "http" is used as the whole address; any other path is appended to the
    // server's base URL. An empty body leaves httpBody unset.
    URLRequest request(const std::string& method, const std::string& path, const std::string& body = {},
                       const std::string& apiKey = kSampleAPIKey) const {
        URLRequest request(path.starts_with("http") ? path : server.baseURL() + path);
        request.httpMethod = method;
        request.setValue("application/json", "Content-Type");
        request.setValue(apiKey, "X-API-Key");
        if (!body.empty()) {
            request.httpBody = body;
        }
        return request;
    }

    // Sends and returns the reply's status and body (0 and nothing on a transport failure).
    std::pair<int, std::string> send(const URLRequest& request) {
        // Any transport error fails the expectation, and the status falls back to 0 when there is
        // no response.
        auto outcome = waiter.send(request);
        EXPECT_FALSE(outcome.error) << outcome.error->description;
        return {outcome.response ? outcome.response->statusCode : 0, outcome.data.value_or("")};
    }

    // Checks the status, then parses the reply. A body that is not JSON becomes a default Value,
    // so callers can still read fields with textOr and dictOr.
    base::Value sendJSON(const URLRequest& request, int expectedStatus = 200) {
        auto [status, body] = send(request);
        EXPECT_EQ(status, expectedStatus) << body;
        return base::parseJSON(body).value_or(base::Value());
    }

    // Each field becomes its own form-data part, and the file part comes last, typed image/jpg.
    // Every part begins with "--" and the boundary, and the body ends with the closing
    // "--boundary--". The bytes are copied as given, so they may hold CRLF or lines that look like
    // a delimiter.
    static std::string multipartBody(const std::string& boundary, const std::vector<std::pair<std::string, std::string>>& fields,
                                     const std::string& fileName, const std::string& bytes) {
        std::string body;
        for (const auto& [name, value] : fields) {
            body += "--" + boundary + "\r\nContent-Disposition: form-data; name=\"" + name + "\"\r\n\r\n" + value + "\r\n";
        }
        body += "--" + boundary + "\r\nContent-Disposition: form-data; name=\"file\"; filename=\"" + fileName +
                "\"\r\nContent-Type: image/jpg\r\n\r\n" + bytes + "\r\n--" + boundary + "--\r\n";
        return body;
    }

    // The upload token for "<prodId>/<version>/<fileName>", as the agent asks for it.
    std::string issueToken(const std::string& prodId, const std::string& version, const std::string& fileName) {
        // The token request is sent with an empty API key, as the agent sends it. The result is
        // the reply's "token" text, which is empty when the reply lacks it.
        base::Value ask{{"fileType", "image/jpg"}, {"fileName", fileName}, {"orgId", "o1"},
                        {"prodId", prodId},        {"version", version},   {"agentType", "IOS_FEEDBACK_AGENT"}};
        return base::textOr(sendJSON(request("POST", "/feedback/api/temptoken", *base::writeJSON(ask), "")), "token");
    }

    // Uploads the bytes under the key as the agent's multipart form does; returns the reply.
    base::Value uploadMultipart(const std::string& key, const std::string& token, const std::string& bytes,
                                int expectedStatus = 200) {
        // Four fields and the file make five parts, which the first test reads back from the
        // server's parsed request.
        std::string boundary = "B0UNDARY-1234";
        URLRequest upload(server.baseURL() + "/storage/upload");
        upload.httpMethod = "POST";
        upload.setValue("multipart/form-data; boundary=" + boundary, "Content-Type");
        upload.httpBody = multipartBody(boundary, {{"orgId", "o1"}, {"key", key}, {"token", token}, {"fileType", "image/jpg"}},
                                        "velk_image_A.jpg", bytes);
        return sendJSON(upload, expectedStatus);
    }

    // Stores the bytes under the key with the API key; the file's address.
    std::string put(const std::string& key, const std::string& bytes) {
        // Goes through request(), so the PUT carries the API key, which lets it write at any key.
        // The returned address is what a record's feedbackMedia names.
        URLRequest put = request("PUT", "/storage/" + key);
        put.httpBody = bytes;
        EXPECT_EQ(send(put).first, 200) << key;
        return server.baseURL() + "/storage/" + key;
    }

    DevServer server;
    // Sends a request and waits for its outcome; every helper uses it, one request at a time.
    SessionWaiter waiter;
};

// One record gathers two uploads. An image arrives through a token and multipart form, a PDF
// through a signed address. The record naming both is then posted, and the server must copy both
// into the record's media folder beside its record.json.
TEST_F(DevServerTest, StoresAPostedRecordAsAFolderWithItsMedia) {
    // The picture holds CRLF and a line that looks like a boundary, to check that the multipart
    // parser keeps them inside the file part.
    std::string picture("\xFF\xD8\xFF\xE0 jpeg bytes \r\n--not-a-boundary\r\n", 35);
    auto uploaded = uploadMultipart("P1/2.0/velk_image_A.jpg", issueToken("P1", "2.0", "velk_image_A.jpg"), picture);
    std::string imageAddress = base::textOr(uploaded, "s3Url");
    EXPECT_EQ(imageAddress, server.baseURL() + "/storage/P1/2.0/velk_image_A.jpg");

    // The signed address is url followed by fields.key. It is written without the API key, since
    // this PUT sets only Content-Type.
    auto signedReply = sendJSON(request("POST", "/feedback/api/post-media",
                                        R"({"fileType":"application/pdf","fileName":"velk_attachment_B.pdf",)"
                                        R"("orgId":"o1","prodId":"P1","version":"2.0"})"));
    std::string storage = base::textOr(signedReply, "url");
    EXPECT_EQ(storage.find(server.baseURL()), std::string::npos) << "the end point must not occur in the storage address";
    std::string fileAddress = storage + base::textOr(base::dictOr(signedReply, "fields"), "key");
    URLRequest put(fileAddress);
    put.httpMethod = "PUT";
    put.setValue("application/pdf", "Content-Type");
    put.httpBody = std::string("%PDF-1.4 small");
    EXPECT_EQ(send(put).first, 200);

    // The record names both stored files in feedbackMedia and leaves video and audio empty.
    // record.json must hold the record exactly as posted.
    base::Value record = {{"feedbackType", "BUG_REPORT"},
                          {"userName", "jane@example.com"},
                          {"feedbackMedia", {{"image", imageAddress}, {"file", fileAddress}, {"video", ""}, {"audio", ""}}},
                          {"feedbackComments", {{"generalComment", "Crashes on save"}, {"standardFeedback", base::Value::array()}}}};
    auto reply = sendJSON(request("POST", "/feedback/api/db", *base::writeJSON(record)));
    // The id is a four-digit sequence number joined to the lower-cased feedbackType, so the first
    // bug report is 0001-bug_report.
    EXPECT_EQ(base::textOr(reply, "id"), "0001-bug_report");

    auto records = server.records();
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].record, record);
    EXPECT_EQ(fs::path(records[0].folder), fs::path(server.storeDir()) / "records" / "0001-bug_report");
    EXPECT_EQ(filesUnder(records[0].folder),
              (std::vector<std::string>{"media/velk_attachment_B.pdf", "media/velk_image_A.jpg", "record.json"}));
    EXPECT_EQ(base::parseJSON(readFile(records[0].folder + "/record.json")), record);
    EXPECT_EQ(readFile(records[0].folder + "/media/velk_image_A.jpg"), picture);
    EXPECT_EQ(readFile(records[0].folder + "/media/velk_attachment_B.pdf"), "%PDF-1.4 small");
    EXPECT_EQ(records[0].mediaFiles.size(), 2u);

    // The server keeps each multipart request's parsed parts. The four fields come first, and the
    // file sits at index 4 with its name, type and exact bytes.
    auto parts = server.requests(Route::multipartUpload).at(0).parts;
    ASSERT_EQ(parts.size(), 5u);
    EXPECT_EQ(parts[4].name, "file");
    EXPECT_EQ(parts[4].filename, "velk_image_A.jpg");
    EXPECT_EQ(parts[4].contentType, "image/jpg");
    EXPECT_EQ(parts[4].content, picture);
}

// The configuration equals the sample except for logo, which the server points at its own base
// URL. Query values are recorded as sent, an empty lang staying an empty string.
TEST_F(DevServerTest, ConfigurationAnswersTheSampleToTheRightKeyOnly) {
    std::string path = "/feedback/api/config?version=1.0&orgId=o1&prodId=p1&lang=";
    auto config = sendJSON(request("GET", path));
    auto sample = DevServer::sampleConfig();
    EXPECT_EQ(base::textOr(config, "logo"), server.baseURL() + "/assets/logo.png");
    config["logo"] = sample["logo"];
    EXPECT_EQ(config, sample);
    auto received = server.requests(Route::configuration).at(0);
    EXPECT_EQ(received.queryValue("prodId"), "p1");
    EXPECT_EQ(received.queryValue("lang"), "");

    // A wrong key and an empty key both get 401 with a non-empty message.
    for (const std::string& key : {std::string("wrong"), std::string()}) {
        SCOPED_TRACE(key);
        auto refused = sendJSON(request("GET", path, {}, key), 401);
        EXPECT_FALSE(base::textOr(refused, "message").empty());
    }
    // Replaces the first 11 characters of the sample's logo address with the server's base URL to
    // fetch the logo it serves. The reply must begin with the PNG signature.
    auto logo = send(request("GET", base::textOr(sample, "logo").replace(0, 11, server.baseURL())));
    EXPECT_EQ(logo.first, 200);
    EXPECT_TRUE(logo.second.starts_with("\x89PNG"));
}

// configPath replaces the sample configuration with the file's JSON, and an empty apiKey lets
// requests without the header through. Starting must fail, with a message naming the file, when
// the file is broken JSON, a bare scalar, or missing.
TEST(DevServerOptionsTest, ConfigurationFileAndKeyComeFromTheOptions) {
    testing::TempDir dir;
    std::ofstream(dir.file("config.json")) << R"({"enabledTechnology":["iosSwift"],"showNPSPage":false})";
    std::ofstream(dir.file("broken.json")) << R"({"enabledTechnology":)";
    std::ofstream(dir.file("scalar.json")) << "true";

    DevServer::Options options;
    options.configPath = dir.file("config.json");
    options.apiKey = "";
    DevServer server(options);
    ASSERT_TRUE(server.start()) << server.errorMessage();
    SessionWaiter waiter;
    auto outcome = waiter.send(URLRequest(server.baseURL() + "/feedback/api/config?version=1"));
    ASSERT_TRUE(outcome.data);
    EXPECT_EQ(base::parseJSON(*outcome.data), base::parseJSON(R"({"enabledTechnology":["iosSwift"],"showNPSPage":false})"))
        << "an empty key option accepts a request without one";

    for (std::string name : {"broken.json", "scalar.json", "missing.json"}) {
        SCOPED_TRACE(name);
        options.configPath = dir.file(name);
        DevServer failing(options);
        EXPECT_FALSE(failing.start());
        EXPECT_NE(failing.errorMessage().find(name), std::string::npos) << failing.errorMessage();
    }
}

// An upload with a token that was never issued gets 403. Keys that climb out with "..", are empty,
// or hold a backslash get 400 even with a valid token. Percent-encoded ".." in a PUT path also
// gets 400, so the check applies to the decoded path. Nothing may appear under uploads or beside
// the store.
TEST_F(DevServerTest, RefusesUploadsItCannotPlaceSafelyOrDidNotIssue) {
    const std::string token = issueToken("P1", "2.0", "a.jpg");
    uploadMultipart("P1/2.0/a.jpg", "not-a-token", "x", 403);
    for (std::string key : {"../../outside.jpg", "P1/../../outside.jpg", "", "a\\b.jpg"}) {
        SCOPED_TRACE(key);
        uploadMultipart(key, token, "x", 400);
    }
    for (std::string path : {"/storage/..%2F..%2Foutside.bin", "/storage/P1/%2E%2E/%2E%2E/outside.bin"}) {
        SCOPED_TRACE(path);
        URLRequest put(server.baseURL() + path);
        put.httpMethod = "PUT";
        put.httpBody = std::string("x");
        EXPECT_EQ(send(put).first, 400);
    }
    EXPECT_TRUE(filesUnder(server.storeDir() + "/uploads").empty());
    EXPECT_FALSE(fs::exists(fs::path(server.storeDir()).parent_path() / "outside.jpg"));
    EXPECT_FALSE(fs::exists(fs::path(server.storeDir()).parent_path() / "outside.bin"));

    // An empty product id makes a key that starts with "/": it still names a file.
    EXPECT_EQ(base::textOr(uploadMultipart("/2.0/b.jpg", issueToken("", "2.0", "b.jpg"), "y"), "s3Url"),
              server.baseURL() + "/storage/2.0/b.jpg");
}

// A fault with count 1 applies to one request and then lapses. A status-only fault changes the
// reply but the record is still stored; notJSON replaces the body and skips the route's work.
// requests() records each reply's status as sent, faulted or not, giving 500, 200, 200 and 200
// across the four posts.
TEST_F(DevServerTest, FaultsApplyToTheirRouteForTheirCount) {
    std::string record = R"({"feedbackType":"FEEDBACK"})";
    Fault once = Fault::withStatus(500);
    once.count = 1;
    server.setFault(Route::record, once);
    EXPECT_EQ(send(request("POST", "/feedback/api/db", record)).first, 500);
    EXPECT_EQ(server.records().size(), 1u) << "a status alone keeps the route's work";
    EXPECT_EQ(send(request("POST", "/feedback/api/db", record)).first, 200);

    server.setFault(Route::record, Fault::notJSON());
    auto [status, body] = send(request("POST", "/feedback/api/db", record));
    EXPECT_EQ(status, 200);
    EXPECT_FALSE(base::parseJSON(body));
    EXPECT_EQ(server.records().size(), 2u) << "a replaced body does no work";
    EXPECT_EQ(send(request("GET", "/feedback/api/config")).first, 200) << "other routes behave";

    server.clearFaults();
    EXPECT_EQ(send(request("POST", "/feedback/api/db", record)).first, 200);
    std::vector<int> statuses;
    for (const auto& received : server.requests(Route::record)) {
        statuses.push_back(received.status);
    }
    EXPECT_EQ(statuses, (std::vector<int>{500, 200, 200, 200}));
}

// The logger takes a JSON array and answers 400 to an object. waitForRequests holds until both
// posts are recorded before the entries are read. Each accepted entry is kept in memory and
// written as one line of entries.jsonl.
TEST_F(DevServerTest, KeepsLogEntriesAndSurveyExchanges) {
    std::string entries = R"([{"logType":"Success","type":"IOS_FEEDBACK_AGENT"},{"logType":"failed"}])";
    EXPECT_EQ(send(request("POST", "/development/feedback-logger/api/logger", entries, "")).first, 200);
    EXPECT_EQ(send(request("POST", "/development/feedback-logger/api/logger", R"({"not":"a list"})", "")).first, 400);
    ASSERT_TRUE(server.waitForRequests(Route::logger, 2, 5));
    auto logged = server.logEntries();
    ASSERT_EQ(logged.size(), 2u);
    EXPECT_EQ(base::textOr(logged[1], "logType"), "failed");
    EXPECT_EQ(std::ranges::count(readFile(server.storeDir() + "/logger/entries.jsonl"), '\n'), 2);

    // The sample questions are made for the product named in the path. Each carries that
    // productId, a non-empty id and an integer maxRating.
    auto questions = sendJSON(request("GET", "/survey/api/get/questions/P9"));
    auto list = base::listOr(questions, "questionList");
    ASSERT_FALSE(list.empty());
    for (const auto& question : list) {
        EXPECT_EQ(base::textOr(question, "productId"), "P9");
        EXPECT_FALSE(base::textOr(question, "id").empty());
        EXPECT_TRUE(base::dictOr(question, "exeSettings")["maxRating"].is_number_integer());
    }
    // setSurveyQuestions replaces the sample, and an empty array still gives a questionList key.
    server.setSurveyQuestions(base::Value::array());
    EXPECT_EQ(sendJSON(request("GET", "/survey/api/get/questions/P9")), (base::Value{{"questionList", base::Value::array()}}));

    std::string answers = R"({"email":"","device":"ios","answers":[{"answer":"7","prodId":"P9","questionId":"q1"}],)"
                          R"("prodId":"P9","orgId":"o1","version":"1.0"})";
    // Saved answers are kept in memory as posted and written to a numbered file under survey/.
    EXPECT_EQ(send(request("POST", "/survey/api/save/answers/P9", answers)).first, 200);
    ASSERT_EQ(server.surveyAnswers().size(), 1u);
    EXPECT_EQ(server.surveyAnswers()[0], base::parseJSON(answers));
    EXPECT_EQ(base::parseJSON(readFile(server.storeDir() + "/survey/0001-answers.json")), base::parseJSON(answers));
}

// Each animation path serves JSON whose "op" exceeds its "ip", with a positive "fr" and "w" and at
// least one layer. An unknown animation name gets 404.
TEST_F(DevServerTest, ServesTwoLoopingAnimations) {
    for (const char* path : {kCheckAnimationPath, kConfettiAnimationPath}) {
        SCOPED_TRACE(path);
        auto animation = sendJSON(request("GET", path));
        EXPECT_GT(base::numberOr(animation, "op"), base::numberOr(animation, "ip"));
        EXPECT_GT(base::numberOr(animation, "fr"), 0);
        EXPECT_GT(base::numberOr(animation, "w"), 0);
        EXPECT_FALSE(base::listOr(animation, "layers").empty());
    }
    EXPECT_EQ(send(request("GET", "/animations/none.json")).first, 404);
}

// With a 4096-byte JSON limit and an 8192-byte upload limit, a record or log body over 5000 bytes
// gets 413. 600 nested brackets and a number beyond double range get 400, and a 9000-byte PUT gets
// 413. Only the last, small record is stored, so records holds a single file and uploads none.
TEST(DevServerLimitsTest, OversizedBodiesAre413AndTooDeepJSONIs400WithNothingStored) {
    DevServer::Options options;
    options.maxJSONBodySize = 4096;
    options.maxUploadSize = 8192;
    DevServer server(options);
    ASSERT_TRUE(server.start()) << server.errorMessage();
    SessionWaiter waiter;
    struct Case {
        const char* name;
        std::string method;
        std::string path;
        std::string body;
        int status;
    };
    const std::string deep = R"({"feedbackType":"FEEDBACK","c":)" + std::string(600, '[') + std::string(600, ']') + "}";
    const Case cases[] = {
        {"record over the JSON limit", "POST", "/feedback/api/db", R"({"c":")" + std::string(5000, 'x') + "\"}", 413},
        {"log over the JSON limit", "POST", "/development/feedback-logger/api/logger", std::string(5000, ' ') + "[]",
         413},
        {"record nested too deep", "POST", "/feedback/api/db", deep, 400},
        {"record beyond a double", "POST", "/feedback/api/db", R"({"n":1e400})", 400},
        {"upload over the upload limit", "PUT", "/storage/P1/2.0/big.bin", std::string(9000, 'b'), 413},
        {"record within the limits", "POST", "/feedback/api/db", R"({"feedbackType":"FEEDBACK"})", 200},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        URLRequest request(server.baseURL() + c.path);
        request.httpMethod = c.method;
        request.setValue(kSampleAPIKey, "X-API-Key");
        request.httpBody = c.body;
        auto outcome = waiter.send(request);
        ASSERT_TRUE(outcome.response) << (outcome.error ? outcome.error->description : "");
        EXPECT_EQ(outcome.response->statusCode, c.status);
    }
    EXPECT_EQ(server.records().size(), 1u);
    EXPECT_EQ(filesUnder(server.storeDir() + "/records").size(), 1u);
    EXPECT_TRUE(filesUnder(server.storeDir() + "/uploads").empty());
}

// Each raw request promises a Content-Length of 1000, sends only a few body bytes and then closes
// its sending side. The server must answer 400 and leave neither a finished nor a partial file
// under uploads or incoming.
TEST_F(DevServerTest, AnUploadCutShortIsNotStored) {
    const std::string heads[] = {
        "PUT /storage/P1/2.0/cut.bin HTTP/1.1\r\nHost: h\r\nX-API-Key: " + std::string(kSampleAPIKey) +
            "\r\nContent-Length: 1000\r\n\r\n" + std::string(10, 'c'),
        "POST /storage/upload HTTP/1.1\r\nHost: h\r\nContent-Type: multipart/form-data; boundary=B\r\n"
        "Content-Length: 1000\r\n\r\n--B\r\nContent-Disposition: form-data; name=\"file\"; filename=\"a.jpg\"\r\n\r\nabc",
    };
    for (const std::string& head : heads) {
        SCOPED_TRACE(head.substr(0, 20));
        RawConnection connection(server.port());
        ASSERT_TRUE(connection.connected());
        connection.send(head);
        connection.finishSending();
        EXPECT_TRUE(connection.readToEnd());
    }
    // The requests are sent raw, so the test waits until the server has recorded them before
    // reading their statuses.
    ASSERT_TRUE(server.waitForRequests(Route::storagePut, 1, 20));
    ASSERT_TRUE(server.waitForRequests(Route::multipartUpload, 1, 20));
    EXPECT_EQ(server.requests(Route::storagePut).at(0).status, 400);
    EXPECT_EQ(server.requests(Route::multipartUpload).at(0).status, 400);
    EXPECT_TRUE(filesUnder(server.storeDir() + "/uploads").empty());
    EXPECT_TRUE(filesUnder(server.storeDir() + "/incoming").empty());
}

// A file stored under a key ending in record.json is copied into media/, so it cannot take the
// place of the record's own record.json.
TEST_F(DevServerTest, AnUploadNamedLikeTheRecordFileStaysApartFromIt) {
    const std::string address = put("P1/2.0/record.json", R"({"not":"the record"})");
    base::Value record = {{"feedbackType", "FEEDBACK"}, {"feedbackMedia", {{"file", address}}}};
    sendJSON(request("POST", "/feedback/api/db", *base::writeJSON(record)));
    auto records = server.records();
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(base::parseJSON(readFile(records[0].folder + "/record.json")), record);
    EXPECT_EQ(readFile(records[0].folder + "/media/record.json"), R"({"not":"the record"})");
}

// Two servers share one store, and 40 posts, 20 to each, are started together. Each post must get
// 200. The record folders must carry the numbers 1 to 40 with none repeated and each hold a
// parseable record.json, so numbering has to be agreed through the store, not within one server.
TEST(DevServerStoreTest, TwoServersOnOneStoreNumberEveryRecordOnceAndWhole) {
    testing::TempDir dir;
    DevServer::Options options;
    options.storeDir = dir.path();
    DevServer first(options);
    DevServer second(options);
    ASSERT_TRUE(first.start()) << first.errorMessage();
    ASSERT_TRUE(second.start()) << second.errorMessage();
    SessionWaiter waiter;
    constexpr int kPerServer = 20;
    std::vector<std::shared_ptr<net::URLSessionTask>> tasks;
    for (int i = 0; i < kPerServer; ++i) {
        for (DevServer* server : {&first, &second}) {
            URLRequest post(server->baseURL() + "/feedback/api/db");
            post.httpMethod = "POST";
            post.setValue(kSampleAPIKey, "X-API-Key");
            // Alternates the two feedback types, so folder names differ in suffix; stoi reads only
            // the leading number.
            post.httpBody = *base::writeJSON({{"feedbackType", i % 2 ? "BUG_REPORT" : "FEEDBACK"}, {"n", i}});
            tasks.push_back(net::URLSession::shared().dataTask(post, waiter.completion()));
        }
    }
    for (auto& task : tasks) {
        task->resume();  // all at once, so the two servers store side by side
    }
    ASSERT_TRUE(waiter.waitFor(tasks.size()));
    for (const auto& outcome : waiter.outcomes()) {
        ASSERT_TRUE(outcome.response) << (outcome.error ? outcome.error->description : "");
        EXPECT_EQ(outcome.response->statusCode, 200);
    }
    std::set<int> numbers;
    std::size_t folders = 0;
    for (const auto& entry : fs::directory_iterator(dir.file("records"))) {
        if (!entry.is_directory()) {
            continue;
        }
        ++folders;
        numbers.insert(std::stoi(entry.path().filename().string()));
        EXPECT_TRUE(base::parseJSON(readFile((entry.path() / "record.json").string()))) << entry.path();
    }
    EXPECT_EQ(folders, tasks.size());
    EXPECT_EQ(numbers.size(), tasks.size()) << "no number is given twice";
    EXPECT_EQ(*numbers.rbegin(), static_cast<int>(tasks.size()));
}

TEST(DevServerStoreTest, WhatADeadWriterLeftHalfDoneIsRemovedAndNeverNumbered) {
    testing::TempDir dir;
    // A forked child that exits at once gives a pid of a process known to have ended.
    const pid_t dead = ::fork();
    if (dead == 0) {
        ::_exit(0);
    }
    ASSERT_GT(dead, 0);
    ::waitpid(dead, nullptr, 0);
    // Leftovers in incoming/ are named by the writing process's pid. A started server must remove
    // the ended pid's half-written record folder and half upload. It must keep the file named
    // after this live process, and must not number any record from the leftovers.
    const std::string prefix = dir.file("incoming/") + std::to_string(dead);
    fs::create_directories(prefix + "-1.record/media");
    std::ofstream(prefix + "-1.record/record.json") << R"({"feedbackType":)";
    std::ofstream(prefix + "-2") << "half an upload";
    const std::string live = dir.file("incoming/") + std::to_string(::getpid()) + "-999";
    std::ofstream(live) << "a live server's upload in progress";

    DevServer::Options options;
    options.storeDir = dir.path();
    DevServer server(options);
    ASSERT_TRUE(server.start()) << server.errorMessage();
    EXPECT_FALSE(fs::exists(prefix + "-1.record"));
    EXPECT_FALSE(fs::exists(prefix + "-2"));
    EXPECT_TRUE(fs::exists(live));
    EXPECT_TRUE(filesUnder(dir.file("records")).empty());
}

// With a 0.1-second head deadline, a request line never followed by the blank line that ends the
// head is closed without a reply and never recorded.
TEST(DevServerConnectionsTest, AnIdleConnectionIsClosed) {
    DevServer::Options options;
    options.headSeconds = 0.1;
    DevServer server(options);
    ASSERT_TRUE(server.start()) << server.errorMessage();
    RawConnection idle(server.port());
    ASSERT_TRUE(idle.connected());
    idle.send("GET /feedback/api/config HTTP/1.1\r\n");  // a head that never ends
    EXPECT_EQ(idle.readToEnd(), std::string()) << "closed, without an answer";
    EXPECT_TRUE(server.requests().empty());
}

// Each pass starts a fresh server on the same store. The second must find the stored 0001 folder
// and number its record 0002. records() lists only what the current server stored.
TEST(DevServerStoreTest, ARestartedServerNumbersAfterWhatIsStored) {
    testing::TempDir dir;
    DevServer::Options options;
    options.storeDir = dir.path();
    SessionWaiter waiter;
    for (const char* expected : {"0001-feedback", "0002-feedback"}) {
        DevServer server(options);
        ASSERT_TRUE(server.start()) << server.errorMessage();
        URLRequest post(server.baseURL() + "/feedback/api/db");
        post.httpMethod = "POST";
        post.setValue(kSampleAPIKey, "X-API-Key");
        post.httpBody = std::string(R"({"feedbackType":"FEEDBACK"})");
        waiter.send(post);
        ASSERT_EQ(server.records().size(), 1u);
        EXPECT_EQ(fs::path(server.records()[0].folder).filename(), expected);
    }
    EXPECT_TRUE(fs::exists(dir.path())) << "a given store stays";
}

// A token writes only the key it was issued for; using it at another key gets 403. A signed
// address writes once. A key filled by an upload and never handed out as an address refuses a PUT
// without the API key, and the API key writes anywhere.
TEST_F(DevServerTest, StorageIsWrittenOnlyWhereAKeyWasHandedOutAndServedOnlyWithAKey) {
    const std::string token = issueToken("P1", "2.0", "shot.jpg");
    uploadMultipart("P1/2.0/shot.jpg", token, "picture");
    uploadMultipart("P1/2.0/other.jpg", token, "not its key", 403);
    auto signedReply = sendJSON(request("POST", "/feedback/api/post-media",
                                        R"({"fileType":"application/pdf","fileName":"doc.pdf","orgId":"o1",)"
                                        R"("prodId":"P1","version":"2.0"})"));
    const std::string signedAddress = base::textOr(signedReply, "url") +
                                      base::textOr(base::dictOr(signedReply, "fields"), "key");

    struct Write {
        const char* name;
        std::string address;
        std::string apiKey;
        int status;
    };
    const Write writes[] = {
        {"at a signed address", signedAddress, "", 200},
        {"at that address again", signedAddress, "", 403},
        {"over an upload, at an address never handed out", server.baseURL() + "/storage/P1/2.0/shot.jpg", "", 403},
        {"anywhere with the API key", server.baseURL() + "/storage/P1/2.0/own.bin", kSampleAPIKey, 200},
    };
    for (const auto& write : writes) {
        SCOPED_TRACE(write.name);
        URLRequest put = request("PUT", write.address, {}, write.apiKey);
        put.httpBody = std::string(write.name);
        EXPECT_EQ(send(put).first, write.status);
    }
    const std::string uploads = server.storeDir() + "/uploads/P1/2.0/";
    EXPECT_EQ(filesUnder(uploads), (std::vector<std::string>{"doc.pdf", "own.bin", "shot.jpg"}));
    EXPECT_EQ(readFile(uploads + "doc.pdf"), "at a signed address");
    EXPECT_EQ(readFile(uploads + "shot.jpg"), "picture");

    struct Read {
        std::string path;
        std::string apiKey;
        int status;
        std::string body;
    };
    // Reading needs the API key or the token of that very file. A made-up token, a token for
    // another file, a wrong key or none all get 401 with a message, and a missing file read with
    // the key gets 404.
    const Read reads[] = {
        {"/storage/P1/2.0/shot.jpg", "", 401, ""},
        {"/storage/P1/2.0/shot.jpg", "wrong", 401, ""},
        {"/storage/P1/2.0/shot.jpg?token=forged", "", 401, ""},
        {"/storage/P1/2.0/doc.pdf?token=" + token, "", 401, ""},  // a token reads only its own file
        {"/storage/P1/2.0/shot.jpg?token=" + token, "", 200, "picture"},
        {"/storage/P1/2.0/doc.pdf", kSampleAPIKey, 200, "at a signed address"},
        {"/storage/P1/2.0/missing.bin", kSampleAPIKey, 404, ""},
    };
    for (const auto& read : reads) {
        SCOPED_TRACE(read.path + " key " + read.apiKey);
        auto [status, body] = send(request("GET", read.path, {}, read.apiKey));
        EXPECT_EQ(status, read.status) << body;
        if (status == 200) {
            EXPECT_EQ(body, read.body);
        } else {
            EXPECT_FALSE(base::textOr(base::parseJSON(body).value_or(base::Value()), "message").empty()) << body;
        }
    }
}

TEST_F(DevServerTest, ARecordKeepsEachUploadItNamesOnceAndOnlyUnderTheMediaKinds) {
    // A one-mebibyte clip, so an extra copy per naming would be plain in the folder's contents.
    const std::string clipBytes(1 << 20, 'v');
    const std::string clip = put("P1/2.0/clip.mp4", clipBytes);
    const std::string voice = put("P1/2.0/voice.m4a", "voice");
    const std::string other = put("P1/2.0/other.bin", "named under no media kind");
    base::Value media = {{"video", clip},
                         {"image", server.baseURL() + "/storage/P1//2.0/%63lip.mp4"},  // the same file, spelt apart
                         {"file", clip + "?again=1"},
                         {"audio", voice},
                         {"thumbnail", other}};
    // 300 more media keys name the clip, on top of a differently spelt path and a query variant of
    // it. The record must still keep a single copy. thumbnail and the copy keys are not media
    // kinds, so only clip and voice are copied.
    for (int copy = 0; copy < 300; ++copy) {
        media["copy" + std::to_string(copy)] = clip;
    }
    sendJSON(request("POST", "/feedback/api/db", *base::writeJSON({{"feedbackType", "FEEDBACK"}, {"feedbackMedia", media}})));

    auto records = server.records();
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(filesUnder(records[0].folder),
              (std::vector<std::string>{"media/clip.mp4", "media/voice.m4a", "record.json"}));
    EXPECT_EQ(readFile(records[0].folder + "/media/clip.mp4"), clipBytes);
    EXPECT_EQ(records[0].mediaFiles.size(), 2u);
}

// The process's peak resident memory, in bytes, since the last resetPeakMemory().
std::uint64_t peakMemory() {
    // VmHWM is the peak resident set in kilobytes, hence the multiplication by 1024. The function
    // returns 0 when the line is absent.
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);) {
        if (line.starts_with("VmHWM:")) {
            return std::stoull(line.substr(6)) * 1024;
        }
    }
    return 0;
}

void resetPeakMemory() {
    // Writing 5 to clear_refs resets the peak resident set, so later VmHWM readings cover only
    // what follows.
    std::ofstream("/proc/self/clear_refs") << "5";
}

// A 512-mebibyte sparse file is fetched over a raw connection while peak memory is measured. The
// reader keeps only the start of the stream, a byte count and the last four bytes, so its own use
// stays small. Growth must stay under 64 mebibytes, which fails if the server holds the file in
// memory.
TEST_F(DevServerTest, AStoredFileIsSentFromDiskWithFlatMemory) {
    constexpr std::uint64_t kSize = 512ull << 20;
    const fs::path path = fs::path(server.storeDir()) / "uploads" / "P1" / "2.0" / "huge.bin";
    fs::create_directories(path.parent_path());
    {
        std::ofstream file(path, std::ios::binary);
        file << "head";
        file.seekp(static_cast<std::streamoff>(kSize - 4));
        file << "tail";  // the rest is a hole: a large file that costs no disk
    }
    ASSERT_EQ(fs::file_size(path), kSize);

    resetPeakMemory();
    const std::uint64_t before = peakMemory();
    RawConnection reader(server.port());
    ASSERT_TRUE(reader.connected());
    reader.send("GET /storage/P1/2.0/huge.bin HTTP/1.1\r\nHost: h\r\nX-API-Key: " + std::string(kSampleAPIKey) + "\r\n\r\n");
    std::string head;
    std::string last;
    std::uint64_t total = 0;
    ASSERT_TRUE(reader.readToEnd([&](std::string_view piece) {
        // Keeps the stream's start, at least the first 4096 bytes once that many have come, enough
        // for the status line, headers and the body's first bytes.
        if (head.size() < 4096) {
            head += piece.substr(0, 4096);
        }
        total += piece.size();
        // Appends each piece's last four bytes or fewer, then trims to four, so last ends as the
        // stream's final four bytes even when they span pieces.
        last.append(piece.substr(piece.size() - std::min<std::size_t>(piece.size(), 4)));
        last.erase(0, last.size() - std::min<std::size_t>(last.size(), 4));
    }));
    const std::uint64_t grown = peakMemory() - before;

    ASSERT_TRUE(head.starts_with("HTTP/1.1 200")) << head.substr(0, 200);
    EXPECT_NE(head.find("Content-Length: " + std::to_string(kSize)), std::string::npos);
    // The body begins after the blank line ending the headers, so total minus this offset is the
    // body's length.
    const std::size_t bodyStart = head.find("\r\n\r\n") + 4;
    EXPECT_EQ(head.substr(bodyStart, 4), "head");
    EXPECT_EQ(total - bodyStart, kSize);
    EXPECT_EQ(last, "tail");
    EXPECT_LT(grown, 64ull << 20) << "the file was held in memory";
}

// With a 0.5-second head deadline, a head fed one byte at a time must be cut and never recorded as
// a request.
TEST(DevServerConnectionsTest, AHeadDripFedPastItsDeadlineIsCut) {
    DevServer::Options options;
    options.headSeconds = 0.5;
    DevServer server(options);
    ASSERT_TRUE(server.start()) << server.errorMessage();
    RawConnection drip(server.port());
    ASSERT_TRUE(drip.connected());
    drip.send("GET /feedback/api/config HTTP/1.1\r\nX-Slow: ");
    // A byte whenever the server has stayed quiet for a moment, far more often than the deadline: only a deadline
    // on the whole head cuts it. The bound is there so that a server that never cuts fails instead of hanging.
    bool cut = false;
    for (int bytes = 0; bytes < 2000 && !cut; ++bytes) {
        drip.send("x");
        cut = drip.closedWithin(20);
    }
    EXPECT_TRUE(cut);
    EXPECT_TRUE(server.requests().empty());
}

// Only one connection is allowed. If the held connection has sent only part of a head, a new
// connection cuts it and is answered. If the held one is being answered with a dripped reply, the
// new connection gets nothing until the client drops the held one, and then gets its 200.
TEST(DevServerConnectionsTest, AtTheLimitANewConnectionCutsAHeldUnfinishedRequestOrWaitsForOneBeingAnswered) {
    const std::string config = "GET /feedback/api/config HTTP/1.1\r\nHost: h\r\nX-API-Key: " + std::string(kSampleAPIKey) +
                               "\r\n\r\n";
    struct Case {
        const char* name;
        std::string held;
        bool cut;
    };
    const Case cases[] = {
        {"a held request not yet whole", "GET /feedback/api/config HTTP/1.1\r\n", true},
        {"a held request being answered", config, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        DevServer::Options options;
        options.maxConnections = 1;
        options.headSeconds = 60;  // no deadline ends the held connection while the test runs
        DevServer server(options);
        ASSERT_TRUE(server.start()) << server.errorMessage();
        server.setFault(Route::configuration, Fault::dripped(0.01));  // an answer that goes on until the server stops
        auto holding = std::make_unique<RawConnection>(server.port());
        ASSERT_TRUE(holding->connected());
        holding->send(c.held);
        if (!c.cut) {
            // Waits until the dripped answer has begun, so the held request is being answered
            // before the second connection arrives.
            ASSERT_TRUE(holding->heardWithin(20'000));
        }
        RawConnection waiting(server.port());
        ASSERT_TRUE(waiting.connected());
        waiting.send(std::string("GET ") + kCheckAnimationPath + " HTTP/1.1\r\nHost: h\r\n\r\n");
        if (c.cut) {
            EXPECT_TRUE(holding->closedWithin(20'000));
        } else {
            EXPECT_FALSE(waiting.heardWithin(100)) << "answered while the one connection allowed was still held";
            holding.reset();
        }
        auto reply = waiting.readToEnd();
        ASSERT_TRUE(reply);
        EXPECT_TRUE(reply->starts_with("HTTP/1.1 200")) << reply->substr(0, 100);
    }
}

// An upload belongs to whoever stored it. A later token, which is issued for any key, gets 409 at
// a key that holds an upload, holds a file stored with the API key, or has been handed out as a
// signed address. The owner's token may replace its own upload, and every read that gets 200 must
// return that replacement.
TEST_F(DevServerTest, AnUploadIsReadAndReplacedOnlyByWhoStoredIt) {
    const std::string owner = issueToken("P1", "2.0", "shot.jpg");
    uploadMultipart("P1/2.0/shot.jpg", owner, "owner's picture");
    put("P1/2.0/keyed.jpg", "stored with the API key");
    // Hands out a signed address for held.jpg without writing anything there; the handing out
    // alone holds the key.
    sendJSON(request("POST", "/feedback/api/post-media",
                     R"({"fileType":"image/jpg","fileName":"held.jpg","orgId":"o1","prodId":"P1","version":"2.0"})"));

    // A later token is handed out for any key; it must not get at what is there.
    struct Write {
        const char* name;
        std::string key;
        std::string token;
        int status;
    };
    const Write writes[] = {
        {"a later token over a stored upload", "P1/2.0/shot.jpg", issueToken("P1", "2.0", "shot.jpg"), 409},
        {"a token over a file stored with the API key", "P1/2.0/keyed.jpg", issueToken("P1", "2.0", "keyed.jpg"), 409},
        {"a token at a key a signed address holds", "P1/2.0/held.jpg", issueToken("P1", "2.0", "held.jpg"), 409},
        {"the owner again", "P1/2.0/shot.jpg", owner, 200},
    };
    for (const auto& write : writes) {
        SCOPED_TRACE(write.name);
        uploadMultipart(write.key, write.token, write.name, write.status);
    }

    const std::string later = issueToken("P1", "2.0", "shot.jpg");
    struct Read {
        const char* name;
        std::string path;
        std::string apiKey;
        int status;
    };
    const Read reads[] = {
        {"a later token", "/storage/P1/2.0/shot.jpg?token=" + later, "", 401},
        {"the owner", "/storage/P1/2.0/shot.jpg?token=" + owner, "", 200},
        {"the API key", "/storage/P1/2.0/shot.jpg", kSampleAPIKey, 200},
    };
    for (const auto& read : reads) {
        SCOPED_TRACE(read.name);
        auto [status, body] = send(request("GET", read.path, {}, read.apiKey));
        EXPECT_EQ(status, read.status) << body;
        // A read must succeed exactly when it returns the owner's replacement text.
        EXPECT_EQ(body == "the owner again", status == 200) << body;
    }
    EXPECT_EQ(readFile(server.storeDir() + "/uploads/P1/2.0/keyed.jpg"), "stored with the API key");
}

// The signed address carries a query that only its holder knows. A PUT to the bare path, before or
// after the signed write, or with a made-up signature gets 403. Only the handed-out address
// writes.
TEST_F(DevServerTest, ASignedAddressIsWrittenOnlyWithTheSecretItCarries) {
    auto reply = sendJSON(request("POST", "/feedback/api/post-media",
                                  R"({"fileType":"application/pdf","fileName":"doc.pdf","orgId":"o1","prodId":"P1",)"
                                  R"("version":"2.0"})"));
    const std::string address = base::textOr(reply, "url") + base::textOr(base::dictOr(reply, "fields"), "key");
    const std::string bare = address.substr(0, address.find('?'));
    ASSERT_NE(bare, address) << "the address carries nothing only its holder knows";

    struct Write {
        const char* name;
        std::string address;
        int status;
    };
    const Write writes[] = {
        {"the path alone, first", bare, 403},
        {"a guessed secret", bare + "?signature=00000000-0000-4000-8000-000000000000", 403},
        {"the address handed out", address, 200},
        {"the path alone, after", bare, 403},
    };
    for (const auto& write : writes) {
        SCOPED_TRACE(write.name);
        URLRequest put = request("PUT", write.address, {}, "");
        put.httpBody = std::string(write.name);
        EXPECT_EQ(send(put).first, write.status);
    }
    EXPECT_EQ(readFile(server.storeDir() + "/uploads/P1/2.0/doc.pdf"), "the address handed out");
}

// Three entries are kept in memory, so the two accepted posts' five entries leave entries 3 to 5
// there, while all five go to disk. The Content-Type must be JSON, a charset parameter allowed:
// text/plain gets 415, a body that is not JSON or entries that are not objects get 400, and a post
// over 1024 bytes gets 413. Only 40 bytes of request bodies are kept, so the oldest body is
// emptied, while bodySize still records a post's length.
TEST(DevServerLoggerTest, KeepsTheNewestEntriesInMemoryEveryOneOnDiskAndRefusesWhatIsNotALog) {
    DevServer::Options options;
    options.maxKeptLogEntries = 3;
    options.maxKeptBodies = 40;
    options.maxLogBodySize = 1024;
    DevServer server(options);
    ASSERT_TRUE(server.start()) << server.errorMessage();
    SessionWaiter waiter;
    struct Post {
        const char* name;
        std::string contentType;
        std::string body;
        int status;
    };
    const Post posts[] = {
        {"first", "application/json", R"([{"n":1},{"n":2}])", 200},
        {"second", "application/json; charset=utf-8", R"([{"n":3},{"n":4},{"n":5}])", 200},
        {"declared as text", "text/plain", R"([{"n":6}])", 415},
        {"not JSON", "application/json", "n=7", 400},
        {"entries that are not objects", "application/json", "[7, \"eight\"]", 400},
        {"over what one post may carry", "application/json", "[{\"n\":\"" + std::string(2000, 'x') + "\"}]", 413},
    };
    for (const auto& post : posts) {
        SCOPED_TRACE(post.name);
        URLRequest request(server.baseURL() + "/development/feedback-logger/api/logger");
        request.httpMethod = "POST";
        request.setValue(post.contentType, "Content-Type");
        request.httpBody = post.body;
        auto outcome = waiter.send(request);
        ASSERT_TRUE(outcome.response);
        EXPECT_EQ(outcome.response->statusCode, post.status);
    }
    std::vector<base::Value> newest;
    for (int n : {3, 4, 5}) {
        newest.push_back({{"n", n}});
    }
    EXPECT_EQ(server.logEntries(), newest);
    EXPECT_EQ(std::ranges::count(readFile(server.storeDir() + "/logger/entries.jsonl"), '\n'), 5);
    const auto received = server.requests(Route::logger);
    ASSERT_EQ(received.size(), std::size(posts));
    EXPECT_EQ(received.front().body, "") << "the oldest bodies are let go beyond the budget";
    EXPECT_EQ(received.back().bodySize, posts[5].body.size());
    EXPECT_EQ(received[4].body, posts[4].body);
}

// The store and its contents are made open to others before the server starts. After a write on
// each route, the store must be 0700, and every directory below it 0700 and every file 0600,
// including the log file that was already there.
TEST(DevServerStoreTest, TheStoreIsPrivateToItsOwner) {
    testing::TempDir dir;
    const std::string store = dir.file("store");
    fs::create_directories(store + "/uploads");
    fs::create_directories(store + "/logger");
    std::ofstream(store + "/logger/entries.jsonl") << "{\"n\":0}\n";
    // Made loose before the server ever ran, or by a hand that did not care.
    fs::permissions(store, fs::perms(0777));
    fs::permissions(store + "/uploads", fs::perms(0755));
    fs::permissions(store + "/logger/entries.jsonl", fs::perms(0666));
    DevServer::Options options;
    options.storeDir = store;
    DevServer server(options);
    ASSERT_TRUE(server.start()) << server.errorMessage();
    SessionWaiter waiter;
    // Sends with the API key and a JSON Content-Type and expects 200; the ASSERT only returns from
    // this lambda.
    auto send = [&](const std::string& method, const std::string& path, const std::string& body) {
        URLRequest request(server.baseURL() + path);
        request.httpMethod = method;
        request.setValue(kSampleAPIKey, "X-API-Key");
        request.setValue("application/json", "Content-Type");
        request.httpBody = body;
        auto outcome = waiter.send(request);
        ASSERT_TRUE(outcome.response);
        EXPECT_EQ(outcome.response->statusCode, 200) << path;
    };
    send("PUT", "/storage/P1/2.0/a.bin", "bytes");
    send("POST", "/feedback/api/db", R"({"feedbackType":"FEEDBACK","feedbackMedia":{"file":")" + server.baseURL() +
                                         R"(/storage/P1/2.0/a.bin"}})");
    send("POST", "/development/feedback-logger/api/logger", R"([{"n":1}])");
    send("POST", "/survey/api/save/answers/P1", R"({"answers":[]})");

    std::vector<std::string> open;
    EXPECT_EQ(fs::status(store).permissions(), fs::perms(0700));
    for (const auto& entry : fs::recursive_directory_iterator(store)) {
        const auto mode = static_cast<unsigned>(entry.status().permissions());
        if (mode != (entry.is_directory() ? 0700u : 0600u)) {
            open.push_back(fs::relative(entry.path(), store).string());
        }
    }
    EXPECT_EQ(open, std::vector<std::string>()) << "readable or writable by others";
    EXPECT_FALSE(filesUnder(store + "/records").empty());
}

// With a 0.2-second head deadline and a floor of 1000 body bytes per second, a body fed one piece
// at a time must be cut with 408. This holds for a 100-byte length, a declared gibibyte, and a
// chunked body. No partial upload may remain.
TEST(DevServerConnectionsTest, ARequestWhoseBodyDoesNotComeWholeInTimeIsAnswered408) {
    DevServer::Options options;
    options.headSeconds = 0.2;
    options.minBytesPerSecond = 1000;
    DevServer server(options);
    ASSERT_TRUE(server.start()) << server.errorMessage();
    const std::pair<std::string, std::string> requests[] = {
        {"PUT /storage/P1/2.0/slow.bin HTTP/1.1\r\nHost: h\r\nContent-Length: 100\r\n\r\n", "x"},
        // A length whose whole would be allowed for days: the rate is held to over every stretch, not on average.
        {"PUT /storage/P1/2.0/huge.bin HTTP/1.1\r\nHost: h\r\nContent-Length: 1073741824\r\n\r\n", "x"},
        {"POST /feedback/api/db HTTP/1.1\r\nHost: h\r\nTransfer-Encoding: chunked\r\n\r\n", "1\r\nx\r\n"},
    };
    for (const auto& [head, piece] : requests) {
        SCOPED_TRACE(head.substr(0, 30));
        RawConnection drip(server.port());
        ASSERT_TRUE(drip.connected());
        drip.send(head);
        // A byte whenever the server has stayed quiet for a moment: only a deadline on the whole request cuts it.
        // The bound is there so that a server that never cuts fails instead of hanging.
        bool heard = false;
        for (int pieces = 0; pieces < 90 && !heard; ++pieces) {
            drip.send(piece);
            heard = drip.heardWithin(20);
        }
        ASSERT_TRUE(heard);
        auto reply = drip.readToEnd();
        ASSERT_TRUE(reply);
        EXPECT_TRUE(reply->starts_with("HTTP/1.1 408")) << *reply;
    }
    EXPECT_TRUE(filesUnder(server.storeDir() + "/uploads").empty());
}

// 300 slow clients, each holding a whole head and one body byte, must not keep a normal
// configuration request from a 200. They must still be connected afterwards.
TEST(DevServerConnectionsTest, ANormalRequestIsAnsweredWhileManySlowClientsHoldOn) {
    DevServer server;
    ASSERT_TRUE(server.start()) << server.errorMessage();
    constexpr int kSlowClients = 300;
    std::vector<std::unique_ptr<RawConnection>> slow;
    for (int i = 0; i < kSlowClients; ++i) {
        auto& connection = *slow.emplace_back(std::make_unique<RawConnection>(server.port()));
        ASSERT_TRUE(connection.connected());
        // A whole head and the first byte of a body that is far from whole.
        connection.send(i % 2 ? "POST /feedback/api/db HTTP/1.1\r\nHost: h\r\nContent-Length: 100000\r\n\r\n{"
                              : "PUT /storage/P1/2.0/s.bin HTTP/1.1\r\nHost: h\r\nContent-Length: 100000\r\n\r\nx");
    }
    RawConnection normal(server.port());
    ASSERT_TRUE(normal.connected());
    normal.send("GET /feedback/api/config HTTP/1.1\r\nHost: h\r\nX-API-Key: " + std::string(kSampleAPIKey) + "\r\n\r\n");
    auto reply = normal.readToEnd();  // within the connection's guard time, far beyond any slow client's deadline
    ASSERT_TRUE(reply);
    EXPECT_TRUE(reply->starts_with("HTTP/1.1 200")) << reply->substr(0, 100);
    // closedWithin(0) checks, without waiting, that the last slow client's connection is still
    // open.
    EXPECT_FALSE(slow.back()->closedWithin(0)) << "the slow clients were still held";
}

// Each address may hold two connections. When both held connections are unfinished heads, a third
// from the same address cuts the oldest and is answered 200. When both are being answered, neither
// is cut and the third gets 503. The newer held connection stays open in both cases.
TEST(DevServerConnectionsTest, ANewConnectionFromAnAddressAtItsShareCutsItsOldestUnfinishedRequest) {
    struct Case {
        const char* name;
        std::string held;  // what each held connection sends
        std::string answer;
    };
    const std::string config = "GET /feedback/api/config HTTP/1.1\r\nHost: h\r\nX-API-Key: " + std::string(kSampleAPIKey) +
                               "\r\n\r\n";
    const Case cases[] = {
        {"held requests not yet whole", "GET /feedback/api/config HTTP/1.1\r\n", "HTTP/1.1 200"},
        {"held requests being answered", config, "HTTP/1.1 503"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        DevServer::Options options;
        options.maxPeerConnections = 2;
        DevServer server(options);
        ASSERT_TRUE(server.start()) << server.errorMessage();
        server.setFault(Route::configuration, Fault::dripped(0.01));  // an answer that goes on until the server stops
        std::vector<std::unique_ptr<RawConnection>> held;
        for (int i = 0; i < 2; ++i) {
            held.push_back(std::make_unique<RawConnection>(server.port()));
            held.back()->send(c.held);
            // Only a request being answered needs this wait, so its dripped reply has begun before
            // the next connection arrives.
            if (c.held == config) {
                ASSERT_TRUE(held.back()->heardWithin(20'000));
            }
        }
        RawConnection next(server.port());
        ASSERT_TRUE(next.connected());
        next.send(std::string("GET ") + kCheckAnimationPath + " HTTP/1.1\r\nHost: h\r\n\r\n");
        auto reply = next.readToEnd();
        ASSERT_TRUE(reply);
        EXPECT_TRUE(reply->starts_with(c.answer)) << reply->substr(0, 100);
        EXPECT_EQ(held[0]->closedWithin(20'000), c.answer == "HTTP/1.1 200") << "only an unfinished one is cut";
        EXPECT_FALSE(held[1]->closedWithin(0));
    }
}

}  // namespace
}  // namespace velk::devserver
