/*
 * Runs one report through each service call in order against the local server: configuration
 * fetch, temporary token, multipart upload of a screenshot, then the record post and its log send.
 * It then reads the server's store on disk to check the saved record, the saved media bytes and
 * the masked log entry. Each step feeds the next: the token reply's url and token drive the
 * upload, and the upload's address goes into the record's image field.
 */
#include "ServiceClientFixture.hpp"

#include <velk/agent/ConfigurationDocument.hpp>
#include <velk/base/FileManager.hpp>
#include <velk/base/UUID.hpp>

namespace velk {
namespace {

using base::Value;

class ServiceClientEndToEndTest : public testing::ServiceClientFixture {};

// One report with a screenshot, from the configuration to the log, as the server stores it.
TEST_F(ServiceClientEndToEndTest, ConfigurationTokenUploadRecordAndLog) {
    auto& disk = base::FileManager::defaultManager();
    VelkAgentManager& manager = *app().velkAgentManager;

    testing::Calls<bool, Value> configuration;
    app().fetchGetAgentInfo(manager.stringEndPoint + "/feedback/api/config?", manager.stringOrgId,
                            manager.stringProId, manager.stringApiKey, manager.stringVersion, "en",
                            configuration.callback());
    ASSERT_TRUE(waitForCall(configuration));
    ASSERT_TRUE(std::get<0>(configuration.last()));
    const ConfigurationDocument document(std::get<1>(configuration.last()));
    // The configuration must list the same enabled technologies as the sample configuration the
    // server serves.
    EXPECT_EQ(document.enabledTechnology(), base::listOfTexts(devserver::DevServer::sampleConfig(), "enabledTechnology"));
    EXPECT_TRUE(document.localeString());

    gfx::Image picture(40, 30);
    const std::string screenshot = files.file("velk_Screenshot.jpg");
    // The encoded bytes are kept to compare with the media file the server stores.
    const base::Data jpeg = *picture.jpegData(0.8);
    ASSERT_TRUE(disk.write(screenshot, jpeg));
    // A UUID makes the upload name unique.
    const std::string uploadName = "velk_image_" + base::UUID().uuidString() + ".jpg";

    testing::Calls<std::optional<TempTokenResponseModel>, std::string, bool> token;
    app().requestTempToken("image/jpg", uploadName, manager.stringEndPoint, manager.stringOrgId, manager.stringProId,
                           manager.stringVersion, token.callback());
    ASSERT_TRUE(waitForCall(token));
    const std::optional<TempTokenResponseModel> tokenReply = std::get<0>(token.last());
    ASSERT_TRUE(tokenReply);

    testing::Calls<std::optional<std::string>, std::string, bool> upload;
    manager.uploadMultipart(tokenReply->url, tokenReply->token, base::URL::fileURL(screenshot).absoluteString(),
                            uploadName, "image/jpg", upload.callback());
    ASSERT_TRUE(waitForCall(upload));
    const std::optional<std::string> s3Url = std::get<0>(upload.last());
    // This stored address becomes the record's image entry.
    ASSERT_TRUE(s3Url);

    const Value record{{"userName", "reporter@example.com"},
                       {"feedbackType", "FEEDBACK"},
                       {"comment", "The chart is cut off"},
                       {"inputSource", "feedback"},
                       {"feedbackMedia", {{"video", ""}, {"file", ""}, {"audio", ""}, {"image", *s3Url}}}};
    testing::Calls<bool, std::string> post;
    app().fetchPostSubmitFeedback(record, manager.stringEndPoint, manager.stringApiKey, post.callback());
    ASSERT_TRUE(waitForCall(post));
    ASSERT_TRUE(std::get<0>(post.last()));
    // The log send follows the record post's completion, so the test waits until the server has
    // the entry and the buffer is empty.
    ASSERT_TRUE(waitUntil([&] { return !server.logEntries().empty() && app().logArray().empty(); }));

    // The record folder holds the record and the screenshot, as a person would open them.
    const auto records = server.records();
    ASSERT_EQ(records.size(), 1u);
    const auto storedRecord = disk.contents(records[0].folder + "/record.json");
    ASSERT_TRUE(storedRecord);
    // The stored record must equal the posted one field for field.
    EXPECT_EQ(Value::parse(*storedRecord), record);
    ASSERT_EQ(records[0].mediaFiles.size(), 1u);
    EXPECT_EQ(disk.contents(records[0].mediaFiles[0]), jpeg);

    // The logger's file holds the entry, with the user name masked.
    const auto logFile = disk.contents(server.storeDir() + "/logger/entries.jsonl");
    ASSERT_TRUE(logFile);
    // The masked name must be in the logger's file and the plain address nowhere in it.
    EXPECT_NE(logFile->find("re******@e******.c**"), std::string::npos);
    EXPECT_EQ(logFile->find("reporter@example.com"), std::string::npos);
    EXPECT_EQ(server.logEntries()[0]["processCode"], "SUBMIT_FEEDBACK_API_INITIATED_SUCCESSFULLY");
}

}  // namespace
}  // namespace velk
