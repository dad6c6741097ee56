/*
 * Tests the logo in the form's navigation bar, downloaded from a local development server started
 * for each test. Because the download goes over a real connection, waitUntil polls the main run
 * loop in short steps up to a wall-clock limit and then drains it. A console capture records log
 * lines, which show whether a request was made and when a download succeeded.
 */
#include <velk/screens/FeedbackFormViewController.hpp>

#include <chrono>

#include <gtest/gtest.h>

#include "screens/FormFixture.hpp"
#include "support/ConsoleCapture.hpp"
#include <velk/base/RunLoop.hpp>
#include <velk/screens/VLNavigationbarView.hpp>
#include <velk/ui/ImageView.hpp>
#include <velk/ui/layout/LayoutConstraint.hpp>

namespace velk {
namespace {

class FeedbackFormLogoTest : public testing::FormFixture {
protected:
    void SetUp() override {
        FormFixture::SetUp();
        // Stops the test at once if the server cannot start, printing the server's error message.
        ASSERT_TRUE(server.start()) << server.errorMessage();
    }
    // The download is real, so the bound is wall time; the form's own steps run on the manual clock.
    bool waitUntil(const std::function<bool()>& condition) {
        // Allows twenty seconds of real time. Each pass runs the loop for at most 0.002 seconds,
        // and runUntilIdle afterwards lets the work queued by a finished download run before the
        // test checks.
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!condition()) {
            if (std::chrono::steady_clock::now() > end) {
                return false;
            }
            base::RunLoop::main().runOnce(0.002);
        }
        base::RunLoop::main().runUntilIdle();
        return true;
    }
    base::Value withLogo(const std::string& logo) const { return configWith({{"logo", logo}}); }

    devserver::DevServer server;
    testing::ConsoleCapture console;
};

TEST_F(FeedbackFormLogoTest, ADownloadedLogoShowsSixtyWide) {
    auto form = open(FeedbackType::feedback, withLogo(server.baseURL() + "/assets/logo.png"));
    const auto& logo = form->navigationView->logoImage;
    ASSERT_TRUE(waitUntil([&] { return logo->image().has_value(); }));
    EXPECT_FALSE(logo->isHidden());
    ASSERT_TRUE(form->navigationView->logoWidthConstraint);
    // A shown logo gets a width constraint of 60, and after layout its frame is 60 by 60.
    EXPECT_EQ(form->navigationView->logoWidthConstraint->constant(), 60);
    window->layoutIfNeeded();
    EXPECT_EQ(logo->frame().size, (gfx::Size{60, 60}));
}

TEST_F(FeedbackFormLogoTest, NoLogoOrAFailedOneHidesItWithNoWidth) {
    // Covers an empty text, a text that is no address, a non-HTTP scheme, and a file the server
    // does not have.
    for (const std::string& logo : {std::string(), std::string("not an address"), std::string("ftp://x/logo.png"),
                                    server.baseURL() + "/assets/missing.png"}) {
        SCOPED_TRACE(logo);
        auto form = open(FeedbackType::bug, withLogo(logo));
        const auto& bar = *form->navigationView;
        // Only the missing file on the server leads to a request, so only that case waits for the
        // bar to set its constraint.
        if (logo.find("missing") != std::string::npos) {
            ASSERT_TRUE(waitUntil([&] { return bar.logoWidthConstraint != nullptr; }));
        }
        EXPECT_TRUE(bar.logoImage->isHidden());
        ASSERT_TRUE(bar.logoWidthConstraint);
        // Each failure leaves the logo hidden with a width constraint of 0, rather than with no
        // constraint at all.
        EXPECT_EQ(bar.logoWidthConstraint->constant(), 0);
        form->closeView();
    }
    EXPECT_FALSE(console.contains("downloading image")) << "no request for a text that is no web address";
}

TEST_F(FeedbackFormLogoTest, ALogoArrivingAfterTheFormClosedChangesNothing) {
    auto form = build(FeedbackType::feedback, withLogo(server.baseURL() + "/assets/logo.png"));
    // The form is dismissed before the download finishes. Once the console reports success, the
    // logo must still have no image and no width constraint.
    form->dismiss();
    ASSERT_TRUE(waitUntil([&] { return console.contains("icon success"); }));
    EXPECT_FALSE(form->navigationView->logoImage->image());
    EXPECT_FALSE(form->navigationView->logoWidthConstraint);
}

}  // namespace
}  // namespace velk
