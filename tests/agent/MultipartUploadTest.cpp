/*
 * Verifies the multipart form upload used for images. MultipartUpload builds the four text fields
 * and splits the body into a head and a tail around the file bytes. The agent manager's
 * uploadMultipart streams that frame to the address returned with the temporary token. SetUp
 * writes the file and fetches a real token first, so each test posts with a token and address the
 * server issued. The tests check the request layout, a fresh boundary per upload, file-address
 * input, rejected inputs and each kind of reply.
 */
#include "ServiceClientFixture.hpp"

#include <algorithm>

#include <velk/agent/MultipartUpload.hpp>
#include <velk/base/FileManager.hpp>
#include <velk/base/Regex.hpp>

namespace velk {
namespace {

using devserver::Fault;
using devserver::Route;

TEST(MultipartBodyTest, LaysOutFieldsThenTheFileThenTheClosingLine) {
    // The key field joins product id, version and file name with slashes: "P1", "2.0" and
    // "velk_image_X.jpg" give "P1/2.0/velk_image_X.jpg".
    const MultipartUpload::Fields fields =
        MultipartUpload::formFields({"O1", "P1", "2.0"}, "tok", "velk_image_X.jpg", "image/jpg");
    // The file bytes hold CR LF, a boundary-like line and a NUL. The explicit length of 7 keeps
    // the NUL, and these bytes sit between head and tail exactly as they are.
    const std::string file("\xff\xd8\r\n--B\0x", 7);
    const MultipartUpload::Frame frame = MultipartUpload::multipartFrame(fields, "B", "image/jpg", "velk_image_X.jpg");
    // Expected layout: the parts orgId, key, token and fileType in that order. Then comes the file
    // part header with its filename and Content-Type, the raw bytes, CR LF, and the closing
    // boundary with two trailing dashes.
    EXPECT_EQ(frame.head + file + frame.tail,
              "--B\r\nContent-Disposition: form-data; name=\"orgId\"\r\n\r\nO1\r\n"
              "--B\r\nContent-Disposition: form-data; name=\"key\"\r\n\r\nP1/2.0/velk_image_X.jpg\r\n"
              "--B\r\nContent-Disposition: form-data; name=\"token\"\r\n\r\ntok\r\n"
              "--B\r\nContent-Disposition: form-data; name=\"fileType\"\r\n\r\nimage/jpg\r\n"
              "--B\r\nContent-Disposition: form-data; name=\"file\"; filename=\"velk_image_X.jpg\"\r\n"
              "Content-Type: image/jpg\r\n\r\n" +
                  file +
                  "\r\n"
                  "--B--\r\n");
    // An empty product id still gives the key its leading "/".
    EXPECT_EQ(MultipartUpload::formFields({"O1", "", "2.0"}, "t", "a.mp3", "audio/mp3")[1].second, "/2.0/a.mp3");
}

class MultipartUploadTest : public testing::ServiceClientFixture {
protected:
    using UploadCalls = testing::Calls<std::optional<std::string>, std::string, bool>;

    // A failed write or token request stops the test here, before any upload is attempted.
    void SetUp() override {
        ServiceClientFixture::SetUp();
        path = files.file("velk_Screenshot.jpg");
        ASSERT_TRUE(base::FileManager::defaultManager().write(path, contents));
        TokenCalls token;
        app().requestTempToken("image/jpg", "velk_image_1.jpg", server.baseURL(), "org-1", "prod-1", "2.0",
                               token.callback());
        ASSERT_TRUE(waitForCall(token));
        ASSERT_TRUE(std::get<0>(token.last()));
        reply = *std::get<0>(token.last());
    }

    std::tuple<std::optional<std::string>, std::string, bool> upload(const std::string& filePath,
                                                                     const std::string& address) {
        UploadCalls calls;
        // Calls uploadMultipart on the shared agent manager directly, with the token from SetUp
        // and a fixed file name and type; only the file argument and destination vary per test.
        app().velkAgentManager->uploadMultipart(address, reply.token, filePath, "velk_image_1.jpg", "image/jpg",
                                                calls.callback());
        return onlyCall(calls);
    }

    using TokenCalls = testing::Calls<std::optional<TempTokenResponseModel>, std::string, bool>;
    // The contents start with non-text bytes, include a line that imitates a boundary, and are
    // padded with 5000 further bytes. A form that scanned for its boundary or cut the stream short
    // would therefore show up as a content mismatch.
    const std::string contents = std::string("\xff\xd8\xff\xe0 jpeg bytes \r\n--not a boundary\r\n") + std::string(5000, 'j');
    std::string path;
    TempTokenResponseModel reply;
};

TEST_F(MultipartUploadTest, PostsTheFormAndHandsBackTheStoredAddress) {
    const auto [s3Url, outcome, success] = upload(path, reply.url);

    ASSERT_TRUE(success);
    EXPECT_EQ(outcome, "Success");
    ASSERT_TRUE(s3Url);
    const auto requests = server.requests(Route::multipartUpload);
    ASSERT_EQ(requests.size(), 1u);
    const auto& request = requests[0];
    EXPECT_EQ(request.method, "POST");
    EXPECT_FALSE(request.hasHeader("X-API-Key"));
    const base::Regex contentType("multipart/form-data; boundary=[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}");
    EXPECT_TRUE(contentType.fullMatch(request.header("Content-Type").value_or(""))) << *request.header("Content-Type");
    ASSERT_EQ(request.parts.size(), 5u);
    EXPECT_EQ(request.part("orgId")->content, "org-1");
    EXPECT_EQ(request.part("key")->content, "prod-1/2.0/velk_image_1.jpg");
    EXPECT_EQ(request.part("token")->content, reply.token);
    EXPECT_EQ(request.part("fileType")->content, "image/jpg");
    EXPECT_EQ(request.parts.back().name, "file");
    EXPECT_EQ(request.parts.back().filename, "velk_image_1.jpg");
    EXPECT_EQ(request.parts.back().contentType, "image/jpg");
    EXPECT_EQ(request.parts.back().content, contents);
    // Every byte the form announces arrives: the file streamed between the form's text.
    const std::string boundary = request.header("Content-Type")->substr(std::string("multipart/form-data; boundary=").size());
    const auto frame = MultipartUpload::multipartFrame(
        MultipartUpload::formFields({"org-1", "prod-1", "2.0"}, reply.token, "velk_image_1.jpg", "image/jpg"), boundary,
        "image/jpg", "velk_image_1.jpg");
    EXPECT_EQ(request.header("Content-Length"), std::to_string(frame.head.size() + contents.size() + frame.tail.size()));

    // The token never reaches the console; the timing line comes after the continuation.
    EXPECT_FALSE(consoleShows(reply.token));
    EXPECT_TRUE(consoleShows("assetdata=========" + std::to_string(contents.size()) + " bytes"));
    EXPECT_TRUE(consoleShows("HTTP Response Code: 200"));
    EXPECT_TRUE(consoleShows("Time taken: "));
}

TEST_F(MultipartUploadTest, EachUploadHasItsOwnBoundary) {
    upload(path, reply.url);
    upload(path, reply.url);
    const auto requests = server.requests(Route::multipartUpload);
    ASSERT_EQ(requests.size(), 2u);
    // The full Content-Type headers differ only if each upload drew a new boundary.
    EXPECT_NE(requests[0].header("Content-Type"), requests[1].header("Content-Type"));
}

TEST_F(MultipartUploadTest, AFileAddressTextIsReadThroughItsAddressWithoutAFailureLine) {
    const std::string address = base::URL::fileURL(path).absoluteString();
    const auto [s3Url, outcome, success] = upload(address, reply.url);
    EXPECT_TRUE(success);
    EXPECT_EQ(server.requests(Route::multipartUpload).at(0).parts.back().content, contents);
    EXPECT_TRUE(console.errors().empty()) << console.errors().front();
    const auto lines = console.lines();
    EXPECT_NE(std::find(lines.begin(), lines.end(), "fileurl--------------" + address), lines.end());
    EXPECT_TRUE(consoleShows("assetdata=========" + std::to_string(contents.size()) + " bytes"));
}

TEST_F(MultipartUploadTest, NothingIsSentForAnUnreadableFileOrAnAddressThatIsNotHttp) {
    // Covers a missing file as a path and as a file address, plus three destinations that are not
    // http. Every case fails with no request, and the load failure line appears at least once.
    const std::pair<std::string, std::string> cases[] = {
        {files.file("missing.jpg"), reply.url},
        {base::URL::fileURL(files.file("missing.jpg")).absoluteString(), reply.url},
        {path, "not an address"},
        {path, "file:///tmp/upload"},
        {path, "javascript:alert(1)"},
    };
    for (const auto& [filePath, address] : cases) {
        const auto [s3Url, outcome, success] = upload(filePath, address);
        EXPECT_FALSE(success) << filePath << " -> " << address;
        EXPECT_EQ(outcome, "Failed");
        EXPECT_FALSE(s3Url);
    }
    EXPECT_TRUE(server.requests(Route::multipartUpload).empty());
    EXPECT_TRUE(consoleShows("Failed to load dataImage: "));
}

TEST_F(MultipartUploadTest, ReplyCases) {
    // Only the 201 reply with an https s3Url succeeds, and it hands back that text unchanged. A
    // numeric, empty, relative or file s3Url, an empty body, a 500 status and a dropped connection
    // all fail.
    const std::pair<Fault, bool> cases[] = {
        {Fault::withBody(201, R"({"s3Url": "https://store.example/a.jpg"})"), true},
        {Fault::withBody(200, R"({"s3Url": 12})"), false},
        {Fault::withBody(200, R"({"s3Url": ""})"), false},
        {Fault::withBody(200, R"({"s3Url": "/storage/a.jpg"})"), false},
        {Fault::withBody(200, R"({"s3Url": "file:///tmp/a.jpg"})"), false},
        {Fault::withBody(200, ""), false},
        {Fault::withBody(500, R"({"s3Url": "https://store.example/a.jpg"})"), false},
        {Fault::dropped(), false},
    };
    for (const auto& [fault, expected] : cases) {
        server.setFault(Route::multipartUpload, fault);
        const auto [s3Url, outcome, success] = upload(path, reply.url);
        EXPECT_EQ(success, expected) << fault.body.value_or("(dropped)");
        EXPECT_EQ(s3Url, expected ? std::optional<std::string>("https://store.example/a.jpg") : std::nullopt);
    }
    EXPECT_TRUE(consoleShows("Failed to decode response"));
    EXPECT_TRUE(consoleShows("Server returned an error with status code: 500"));
}

}  // namespace
}  // namespace velk
