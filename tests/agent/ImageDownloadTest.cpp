/*
 * Exercises the image download against the devserver routes. A real PNG decodes into an image
 * delivered on the main thread. A non-image body, an empty body, a dropped connection, or an
 * address that is not http each report "Failed" with no image. Each case leaves its own console
 * line.
 */
#include "ServiceClientFixture.hpp"

#include <velk/base/FileManager.hpp>

namespace velk {
namespace {

using devserver::Fault;
using devserver::Route;

class ImageDownloadTest : public testing::ServiceClientFixture {
protected:
    using ImageCalls = testing::Calls<bool, std::string, std::optional<gfx::Image>>;

    // Turns the main loop, where a successful download completes.
    ImageCalls download(const std::string& address) {
        ImageCalls calls;
        app().downloadImage(address, calls.callback());
        expectOneCall(calls);
        return calls;
    }
};

TEST_F(ImageDownloadTest, DecodesTheLogoOnTheMainQueue) {
    const gfx::Image logo(6, 4);
    // The route is primed with the PNG bytes of a 6 by 4 image, so the decoded pixel size proves
    // the bytes were decoded and not just received.
    server.setFault(Route::storageGet, Fault::withBody(200, *logo.pngData()));
    const ImageCalls calls = download(server.baseURL() + "/storage/logo.png");

    const auto [success, outcome, image] = calls.last();
    EXPECT_TRUE(success);
    EXPECT_EQ(outcome, "Success");
    ASSERT_TRUE(image);
    EXPECT_EQ(image->pixelWidth(), 6);
    EXPECT_EQ(image->pixelHeight(), 4);
    EXPECT_TRUE(calls.lastOnMainThread());
    EXPECT_TRUE(consoleShows("icon success--------------"));
    const auto requests = server.requests(Route::storageGet);
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].method, "GET");
    // Storage reads carry no API key header.
    EXPECT_FALSE(requests[0].hasHeader("X-API-Key"));
}

TEST_F(ImageDownloadTest, FailuresReportFailedOffTheMainQueue) {
    const std::string page = server.baseURL() + "/storage/page.html";
    const std::pair<Fault, std::string> cases[] = {
        {Fault::withBody(200, "<html>not an image</html>"), page},  // the address is printed
        {Fault::emptyBody(), "icon failed--------------"},
        {Fault::dropped(), "Error downloading image: "},
    };
    for (const auto& [fault, line] : cases) {
        server.setFault(Route::storageGet, fault);
        const ImageCalls calls = download(page);
        const auto [success, outcome, image] = calls.last();
        EXPECT_FALSE(success);
        EXPECT_EQ(outcome, "Failed");
        EXPECT_FALSE(image);
        // Failures are expected off the main thread, unlike the successful decode above.
        EXPECT_FALSE(calls.lastOnMainThread());
        EXPECT_TRUE(consoleShows(line)) << line;
    }
}

TEST_F(ImageDownloadTest, OnlyHttpAddressesAreFetched) {
    for (const char* address : {"", "logo.png", "file:///etc/hostname", "ftp://127.0.0.1/logo.png"}) {
        const auto [success, outcome, image] = download(address).last();
        EXPECT_FALSE(success) << address;
        EXPECT_EQ(outcome, "Failed");
    }
    // None of the four addresses produced any request, so each is rejected before anything is
    // sent.
    EXPECT_TRUE(server.requests().empty());
}

}  // namespace
}  // namespace velk
