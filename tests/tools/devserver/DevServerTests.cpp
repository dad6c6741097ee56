#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "devserver/DevServer.hpp"
#include <velk/net/URLSession.hpp>
#include "platform/net/SessionWaiter.hpp"
#include "support/TempDir.hpp"

namespace velk::devserver {
namespace {

namespace fs = std::filesystem;
using net::URLRequest;
using testing::SessionWaiter;

std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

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
    void SetUp() override { ASSERT_TRUE(server.start()) << server.errorMessage(); }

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
        auto outcome = waiter.send(request);
        EXPECT_FALSE(outcome.error) << outcome.error->description;
        return {outcome.response ? outcome.response->statusCode : 0, outcome.data.value_or("")};
    }

    base::Value sendJSON(const URLRequest& request, int expectedStatus = 200) {
        auto [status, body] = send(request);
        EXPECT_EQ(status, expectedStatus) << body;
        return base::parseJSON(body).value_or(base::Value());
    }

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

    // Asks for a token, then uploads the bytes as the agent's multipart form does; returns the reply.
    base::Value uploadMultipart(const std::string& key, const std::string& bytes, int expectedStatus = 200,
                                std::optional<std::string> token = std::nullopt) {
        auto tokenReply = sendJSON(request("POST", "/feedback/api/temptoken",
                                           R"({"fileType":"image/jpg","fileName":"velk_image_A.jpg","orgId":"o1",)"
                                           R"("prodId":"P1","version":"2.0","agentType":"IOS_FEEDBACK_AGENT"})"));
        std::string boundary = "B0UNDARY-1234";
        URLRequest upload(base::textOr(tokenReply, "url"));
        upload.httpMethod = "POST";
        upload.setValue("multipart/form-data; boundary=" + boundary, "Content-Type");
        upload.httpBody = multipartBody(boundary,
                                        {{"orgId", "o1"},
                                         {"key", key},
                                         {"token", token.value_or(base::textOr(tokenReply, "token"))},
                                         {"fileType", "image/jpg"}},
                                        "velk_image_A.jpg", bytes);
        return sendJSON(upload, expectedStatus);
    }

    DevServer server;
    SessionWaiter waiter;
};

TEST_F(DevServerTest, StoresAPostedRecordAsAFolderWithItsMedia) {
    std::string picture("\xFF\xD8\xFF\xE0 jpeg bytes \r\n--not-a-boundary\r\n", 35);
    auto uploaded = uploadMultipart("P1/2.0/velk_image_A.jpg", picture);
    std::string imageAddress = base::textOr(uploaded, "s3Url");
    EXPECT_EQ(imageAddress, server.baseURL() + "/storage/P1/2.0/velk_image_A.jpg");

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

    base::Value record = {{"feedbackType", "BUG_REPORT"},
                          {"userName", "jane@example.com"},
                          {"feedbackMedia", {{"image", imageAddress}, {"file", fileAddress}, {"video", ""}, {"audio", ""}}},
                          {"feedbackComments", {{"generalComment", "Crashes on save"}, {"standardFeedback", base::Value::array()}}}};
    auto reply = sendJSON(request("POST", "/feedback/api/db", *base::writeJSON(record)));
    EXPECT_EQ(base::textOr(reply, "id"), "0001-bug_report");

    auto records = server.records();
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].record, record);
    EXPECT_EQ(fs::path(records[0].folder), fs::path(server.storeDir()) / "records" / "0001-bug_report");
    EXPECT_EQ(filesUnder(records[0].folder),
              (std::vector<std::string>{"record.json", "velk_attachment_B.pdf", "velk_image_A.jpg"}));
    EXPECT_EQ(base::parseJSON(readFile(records[0].folder + "/record.json")), record);
    EXPECT_EQ(readFile(records[0].folder + "/velk_image_A.jpg"), picture);
    EXPECT_EQ(readFile(records[0].folder + "/velk_attachment_B.pdf"), "%PDF-1.4 small");
    EXPECT_EQ(records[0].mediaFiles.size(), 2u);

    auto parts = server.requests(Route::multipartUpload).at(0).parts;
    ASSERT_EQ(parts.size(), 5u);
    EXPECT_EQ(parts[4].name, "file");
    EXPECT_EQ(parts[4].filename, "velk_image_A.jpg");
    EXPECT_EQ(parts[4].contentType, "image/jpg");
    EXPECT_EQ(parts[4].content, picture);
}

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

    for (const std::string& key : {std::string("wrong"), std::string()}) {
        SCOPED_TRACE(key);
        auto refused = sendJSON(request("GET", path, {}, key), 401);
        EXPECT_FALSE(base::textOr(refused, "message").empty());
    }
    auto logo = send(request("GET", base::textOr(sample, "logo").replace(0, 11, server.baseURL())));
    EXPECT_EQ(logo.first, 200);
    EXPECT_TRUE(logo.second.starts_with("\x89PNG"));
}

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

TEST_F(DevServerTest, RefusesUploadsItCannotPlaceSafelyOrDidNotIssue) {
    uploadMultipart("P1/2.0/a.jpg", "x", 403, "not-a-token");
    for (std::string key : {"../../outside.jpg", "P1/../../outside.jpg", "", "a\\b.jpg"}) {
        SCOPED_TRACE(key);
        uploadMultipart(key, "x", 400);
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
    EXPECT_EQ(base::textOr(uploadMultipart("/2.0/b.jpg", "y"), "s3Url"), server.baseURL() + "/storage/2.0/b.jpg");
}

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

TEST_F(DevServerTest, KeepsLogEntriesAndSurveyExchanges) {
    std::string entries = R"([{"logType":"Success","type":"IOS_FEEDBACK_AGENT"},{"logType":"failed"}])";
    EXPECT_EQ(send(request("POST", "/development/feedback-logger/api/logger", entries, "")).first, 200);
    EXPECT_EQ(send(request("POST", "/development/feedback-logger/api/logger", R"({"not":"a list"})", "")).first, 400);
    ASSERT_TRUE(server.waitForRequests(Route::logger, 2, 5));
    auto logged = server.logEntries();
    ASSERT_EQ(logged.size(), 2u);
    EXPECT_EQ(base::textOr(logged[1], "logType"), "failed");
    EXPECT_EQ(std::ranges::count(readFile(server.storeDir() + "/logger/entries.jsonl"), '\n'), 2);

    auto questions = sendJSON(request("GET", "/survey/api/get/questions/P9"));
    auto list = base::listOr(questions, "questionList");
    ASSERT_FALSE(list.empty());
    for (const auto& question : list) {
        EXPECT_EQ(base::textOr(question, "productId"), "P9");
        EXPECT_FALSE(base::textOr(question, "id").empty());
        EXPECT_TRUE(base::dictOr(question, "exeSettings")["maxRating"].is_number_integer());
    }
    server.setSurveyQuestions(base::Value::array());
    EXPECT_EQ(sendJSON(request("GET", "/survey/api/get/questions/P9")), (base::Value{{"questionList", base::Value::array()}}));

    std::string answers = R"({"email":"","device":"ios","answers":[{"answer":"7","prodId":"P9","questionId":"q1"}],)"
                          R"("prodId":"P9","orgId":"o1","version":"1.0"})";
    EXPECT_EQ(send(request("POST", "/survey/api/save/answers/P9", answers)).first, 200);
    ASSERT_EQ(server.surveyAnswers().size(), 1u);
    EXPECT_EQ(server.surveyAnswers()[0], base::parseJSON(answers));
    EXPECT_EQ(base::parseJSON(readFile(server.storeDir() + "/survey/0001-answers.json")), base::parseJSON(answers));
}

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

}  // namespace
}  // namespace velk::devserver
