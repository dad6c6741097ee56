#include <sys/stat.h>

#include "ServiceClientFixture.hpp"

#include <velk/base/FileManager.hpp>

namespace velk {
namespace {

using base::Value;
using devserver::Fault;
using devserver::Route;

class PutUploadExchangeTest : public testing::ServiceClientFixture {
protected:
    void SetUp() override {
        ServiceClientFixture::SetUp();
        path = files.file("Report of May.pdf");
        ASSERT_TRUE(base::FileManager::defaultManager().write(path, contents));
        // This default target was never handed out by the server. That suits tests that fail
        // before sending or are answered by an injected fault.
        target = server.baseURL() + "/storage/prod-1/2.0/velk_attachment_1.pdf";
    }

    std::tuple<bool, std::string> put(const std::string& videoUrl, const std::string& urlString) {
        testing::Calls<bool, std::string> calls;
        app().uploadMediaFile(Value{{"orgId", "org-1"}}, videoUrl, urlString, "application/pdf", urlString,
                              calls.callback());
        return onlyCall(calls);
    }

    // The contents are 9 text bytes, 70000 bytes of 0x01, and a 4-byte piece built with an
    // explicit length so its NUL is kept: 9 + 70000 + 4 = 70013 bytes.
    const std::string contents = std::string("%PDF-1.4\n") + std::string(70000, '\x01') + std::string("\0end", 4);
    std::string path;
    std::string target;
};

TEST_F(PutUploadExchangeTest, PutsTheFileBytesWithItsType) {
    // The server stores a PUT only at an address it handed out.
    testing::Calls<bool, std::string> signedAddress;
    app().fetchPostAgentInfo("application/pdf", "velk_attachment_1.pdf", server.baseURL(), "org-1", "prod-1",
                             devserver::kSampleAPIKey, "2.0", std::nullopt, signedAddress.callback());
    target = std::get<1>(onlyCall(signedAddress));
    const auto [success, body] = put(base::URL::fileURL(path).absoluteString(), target);

    EXPECT_TRUE(success);
    const auto requests = server.requests(Route::storagePut);
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].method, "PUT");
    EXPECT_EQ(requests[0].path, "/storage/prod-1/2.0/velk_attachment_1.pdf");
    EXPECT_EQ(requests[0].header("Content-Type"), "application/pdf");
    EXPECT_FALSE(requests[0].hasHeader("X-API-Key"));
    EXPECT_EQ(requests[0].body, contents);
    EXPECT_TRUE(consoleShows("Upload succeeded"));
    // What a person finds in the server's store.
    EXPECT_EQ(base::FileManager::defaultManager().contents(server.storeDir() + "/uploads/prod-1/2.0/velk_attachment_1.pdf"),
              contents);
}

TEST_F(PutUploadExchangeTest, OnlyTwoHundredAndTwoHundredOneSucceed) {
    const std::string file = base::URL::fileURL(path).absoluteString();
    const std::tuple<Fault, bool, std::string> cases[] = {
        {Fault::withBody(201, "stored"), true, "stored"},
        {Fault::withBody(200, "\xff\xfe"), true, ""},  // a body that is not UTF-8 gives the empty text
        {Fault::withBody(204, ""), false, ""},
        {Fault::withBody(403, "denied"), false, ""},
        {Fault::dropped(), false, ""},
    };
    for (const auto& [fault, expected, expectedBody] : cases) {
        server.setFault(Route::storagePut, fault);
        const auto [success, body] = put(file, target);
        EXPECT_EQ(success, expected) << fault.body.value_or("(dropped)");
        EXPECT_EQ(body, expectedBody) << fault.body.value_or("(dropped)");
    }
    EXPECT_TRUE(consoleShows("Upload failed with status code: 403"));
    EXPECT_TRUE(consoleShows("Response: denied"));
    EXPECT_TRUE(consoleShows("Upload failed: "));
}

TEST_F(PutUploadExchangeTest, NothingIsSentForABadFileOrAddress) {
    const std::string file = base::URL::fileURL(path).absoluteString();
    // mkfifo creates a named pipe in the fixture's directory for the pipe case below; the test
    // stops if it cannot be made.
    const std::string fifo = files.file("chosen.pdf");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    // Every case must give failure, empty text and no request. The file side covers a missing
    // file, a pipe, a device, a plain path and a web address. The destination side covers an
    // empty, an ftp and a file address.
    const std::pair<std::string, std::string> cases[] = {
        {base::URL::fileURL(files.file("missing.pdf")).absoluteString(), target},
        {base::URL::fileURL(fifo).absoluteString(), target},  // a pipe would block its reader for ever
        {"file:///dev/zero", target},
        {path, target},                                  // a plain path is no file address
        {"https://elsewhere.example/Report.pdf", target},  // nor is a web address
        {file, ""},                                      // the signed address was empty
        {file, "ftp://127.0.0.1/storage/x"},              // only http and https
        {file, "file:///etc/passwd"},
    };
    for (const auto& [videoUrl, urlString] : cases) {
        const auto [success, body] = put(videoUrl, urlString);
        EXPECT_FALSE(success) << videoUrl << " -> " << urlString;
        EXPECT_EQ(body, "");
    }
    EXPECT_TRUE(server.requests().empty());
    EXPECT_TRUE(consoleShows("Unable to load video data: "));
    EXPECT_TRUE(consoleShows("Invalid file URL"));
}

}  // namespace
}  // namespace velk
