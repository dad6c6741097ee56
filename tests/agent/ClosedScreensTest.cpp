/*
 * Tests that screens opened from the floating button are let go once closed. Each case sets the
 * feedback types, starts the shared manager, taps the button, then opens and closes screens while
 * keeping weak pointers to them. It moves the clock past the slide and hand-over delays and
 * expects every pointer expired and both screen fields empty. A second test bounds the picture
 * memory left after closing.
 */
#include <cmath>
#include <chrono>
#include <functional>
#include <vector>

#include "AgentFixture.hpp"
#include <velk/agent/WindowSnapshot.hpp>
#include <velk/capture/AudioPlayerView.hpp>
#include <velk/media/AudioSession.hpp>
#include <velk/screens/FeedbackView.hpp>
#include <velk/gfx/Image.hpp>
#include <velk/ui/Button.hpp>
#include <velk/ui/ImageView.hpp>
#include <velk/ui/testing/Driver.hpp>

namespace velk {
namespace {

using base::Value;

// Screens the floating button opened and the user or the host closed: nothing holds them any more, not the
// manager, the window, a dialog over them, their opener or a pending callback.
class ClosedScreensTest : public testing::AgentFixture {
protected:
    using Opened = std::vector<std::weak_ptr<ui::View>>;

    // Puts back the record permission read when the fixture was built, since one case grants it.
    void TearDown() override {
        media::AudioSession::sharedInstance().setRecordPermission(savedPermission);
        AgentFixture::TearDown();
    }

    VelkAgentManager& shared() { return *app().velkAgentManager; }

    // The screen the manager holds now, remembered.
    std::shared_ptr<FeedbackFormViewController> form(Opened& opened) {
        auto open = shared().feedbackFormViewController;
        EXPECT_TRUE(open);
        opened.push_back(open);
        return open;
    }
    void chooser(Opened& opened) {
        EXPECT_TRUE(shared().feedbackView);
        opened.push_back(shared().feedbackView);
    }
    // Taps the view with that identifier, then runs the main loop until idle so the tap's work is
    // done before the next step.
    void tap(const std::string& identifier) {
        const auto view = driver.findByIdentifier(identifier);
        ASSERT_TRUE(view) << identifier;
        EXPECT_TRUE(driver.tap(*view)) << identifier;
        driver.runUntilIdle();
    }

    const media::RecordPermission savedPermission = media::AudioSession::sharedInstance().recordPermission();
    ui::testing::Driver driver{window, loop.clock()};
};

TEST_F(ClosedScreensTest, NothingHoldsAClosedScreen) {
    struct Case {
        const char* name;
        Value feedbackTypes;
        // After the button's tap: what opened, closed again.
        std::function<void(Opened&)> openAndClose;
    };
    // One feedback type opens the form straight from the button; FEEDBACK with BUGS opens the
    // chooser first.
    const std::vector<Case> cases = {
        {"the report form", {"BUGS"},
         [this](Opened& opened) {
             form(opened);
             tap("velk.form.close");
         }},
        {"the chooser", {"FEEDBACK", "BUGS"},
         [this](Opened& opened) {
             chooser(opened);
             tap("velk.chooser.close");
         }},
        {"a chooser asked for again", {"FEEDBACK", "BUGS"},
         [this](Opened& opened) {
             chooser(opened);
             // Asking three more times keeps one chooser, the same object, brought to the front of
             // the window.
             for (int again = 0; again < 3; ++again) {
                 shared().openFeedbackInfo();
             }
             EXPECT_EQ(driver.findAllByClass("FeedbackView").size(), 1u);
             EXPECT_EQ(shared().feedbackView, opened.back().lock());
             EXPECT_EQ(window->subviews().back(), shared().feedbackView);
             tap("velk.chooser.close");
         }},
        {"a form over the chooser", {"FEEDBACK", "BUGS"},
         [this](Opened& opened) {
             chooser(opened);
             tap("bugs_button");
             form(opened);
             tap("velk.form.close");
             tap("velk.chooser.close");
         }},
        {"a form under a recording audio dialog", {"FEEDBACK"},
         [this](Opened& opened) {
             // Permission granted, so the dialog really starts recording before the static close
             // ends everything.
             media::AudioSession::sharedInstance().setRecordPermission(media::RecordPermission::granted);
             form(opened)->audioRecordingContainerTapped();
             driver.runUntilIdle();
             const auto dialog =
                 std::dynamic_pointer_cast<AudioPlayerView>(driver.findByIdentifier("velk.audioDialog"));
             ASSERT_TRUE(dialog);
             opened.push_back(dialog);
             dialog->startOrStopAudioRecording();
             EXPECT_TRUE(dialog->isRecording);
             VelkAgentManager::close();
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        server.setConfig(sampleWith({{"feedbackTypes", c.feedbackTypes}}));
        ASSERT_TRUE(std::get<0>(start(shared(), window).last()));
        ASSERT_TRUE(driver.tap(*shared().customButtonView->buttonFeedback.lock()));
        driver.runUntilIdle();
        Opened opened;
        c.openAndClose(opened);
        // Waits out the slide and the dialog's hand-over delay, so screens still animating or
        // handing over are released before the check.
        driver.advance(FeedbackFormViewController::kSlideDuration + AudioPlayerView::kHandOverDelay);
        for (const auto& screen : opened) {
            EXPECT_TRUE(screen.expired());
        }
        EXPECT_FALSE(shared().feedbackFormViewController);
        EXPECT_FALSE(shared().feedbackView);
    }
}

// While the chooser and the report form are open, the pictures they draw keep memory for the next ones; once both
// close it goes back to the system, on every opening, but for one window's picture: the host's next frame.
TEST_F(ClosedScreensTest, ClosedScreensKeepNoMemoryForPictures) {
    server.setConfig(sampleWith({{"feedbackTypes", Value::array({"FEEDBACK", "BUGS"})}}));
    ASSERT_TRUE(std::get<0>(start(shared(), window).last()));
    // Two rounds, to show the kept memory does not grow from one opening to the next.
    for (int round = 1; round <= 2; ++round) {
        SCOPED_TRACE(round);
        ASSERT_TRUE(driver.tap(*shared().customButtonView->buttonFeedback.lock()));
        driver.runUntilIdle();
        tap("bugs_button");
        // The screenshot in its file, and its tile's small copy shown once the whole picture was decoded and let go.
        WindowSnapshot::waitForWrites();
        driver.runUntilIdle();
        if (const auto picture =
                std::dynamic_pointer_cast<ui::ImageView>(driver.findByIdentifier("velk.attachment.screenshot"))) {
            // Polls the main loop in 2 ms steps, for at most 30 seconds, until the tile has its
            // picture.
            const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
            while (!picture->image() && std::chrono::steady_clock::now() < end) base::RunLoop::main().runOnce(0.002);
            EXPECT_TRUE(picture->image());
        }
        // While the screens are open some picture memory is kept.
        EXPECT_GT(gfx::Image::keptBytes(), 0u);

        tap("velk.form.close");
        tap("velk.chooser.close");
        driver.advance(FeedbackFormViewController::kSlideDuration);
        WindowSnapshot::waitForWrites();
        // The bound is one window picture: ceil(width x scale) x ceil(height x scale) x 4 bytes.
        // At a scale of 2 this window gives 780 x 1688 x 4 = 5,266,560.
        const double scale = window->pictureScale();
        const auto picture = static_cast<std::size_t>(std::ceil(window->bounds().width() * scale)) *
                             static_cast<std::size_t>(std::ceil(window->bounds().height() * scale)) * 4;
        EXPECT_LE(gfx::Image::keptBytes(), picture);
    }
}

}  // namespace
}  // namespace velk
