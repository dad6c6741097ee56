/*
 * Tests the audio bar and the video view that play a recorded file, and the time formatter they
 * use. Each fixture helper loads a view from its nib, points it at a path, adds it to the window,
 * calls its update method and drains the driver, so loading is finished before anything is
 * checked. Playback follows the fixture's manual clock, so driver.advance plays a file forward.
 * Running past the end pauses playback and rewinds to zero.
 */
#include "CaptureFixture.hpp"
#include "MediaFiles.hpp"
#include <velk/agent/ColorHex.hpp>
#include <velk/capture/CaptureImages.hpp>
#include <velk/capture/PlayAudioView.hpp>
#include <velk/capture/PlayVideoView.hpp>
#include <velk/capture/TimeText.hpp>
#include <velk/media/AudioSession.hpp>
#include <velk/media/Player.hpp>
#include <velk/media/PlayerLayer.hpp>
#include <velk/ui/Button.hpp>
#include <velk/ui/ImageView.hpp>
#include <velk/ui/Label.hpp>
#include <velk/ui/Slider.hpp>

namespace velk {
namespace {

class PlayerViewsTest : public testing::CaptureFixture {
protected:
    std::shared_ptr<PlayAudioView> audioBar(const std::string& path, bool isDark = false) {
        auto bar = ui::View::loadFromNib<PlayAudioView>();
        bar->audioUrlString = path;
        bar->isDark = isDark;
        bar->setFrame({0, 100, 350, 200});
        window->addSubview(bar);
        bar->updateAudioView();
        driver.runUntilIdle();
        return bar;
    }
    std::shared_ptr<PlayVideoView> videoView(const std::string& path) {
        auto view = ui::View::loadFromNib<PlayVideoView>();
        view->audioUrlString = path;
        view->setFrame({20, 100, 200, 300});
        window->addSubview(view);
        view->updateVideoView();
        driver.runUntilIdle();
        return view;
    }
    // Only the pixel width and the colour of the centre pixel are compared, not the whole image.
    bool showsImage(const ui::Button& button, const char* name) const {
        const auto shown = button.image(ui::ControlState::normal);
        const auto expected = hostImage(name);
        // The middle is white in the play triangle and dark between the pause bars.
        return shown && expected && shown->pixelWidth() == expected->pixelWidth() &&
               shown->colorAt(shown->pixelWidth() / 2, shown->pixelHeight() / 2) ==
                   expected->colorAt(expected->pixelWidth() / 2, expected->pixelHeight() / 2);
    }
    // The views hold their labels weakly, so each read locks the label first.
    static std::string text(const std::weak_ptr<ui::Label>& label) { return label.lock()->text(); }
};

// Seconds are shown as minutes and seconds within the hour, with fractions dropped: 65.4 shows
// 01:05, 3725 s (1 h 2 min 5 s) shows 02:05, and 3600 wraps to 00:00. NaN, negative and huge
// inputs show 00:00.
TEST(TimeTextTest, WholeMinutesAndSecondsWithoutHours) {
    const struct {
        double seconds;
        const char* text;
    } cases[] = {{0, "00:00"}, {65.4, "01:05"}, {3599, "59:59"}, {3600, "00:00"}, {3725, "02:05"},
                 {std::nan(""), "00:00"}, {-3, "00:00"}, {1e300, "00:00"}};
    for (const auto& c : cases) {
        EXPECT_EQ(minutesAndSeconds(c.seconds), c.text) << c.seconds;
    }
}

TEST_F(PlayerViewsTest, TheAudioBarPlaysAndPausesOnTheClockAndRewindsAtTheEnd) {
    testing::writeTone(documents.file("clip.m4a"), 3, loop);
    auto bar = audioBar(documents.file("clip.m4a"));
    const auto image = bar->imagePlay.lock();
    const auto slider = bar->playbackSlider.lock();
    EXPECT_EQ(text(bar->lblOverallDuration), "00:03");
    EXPECT_EQ(text(bar->lblcurrentText), "00:00");
    EXPECT_NEAR(slider->maximumValue(), 3, 0.05);
    EXPECT_EQ(slider->minimumTrackTintColor(), gfx::Color::rgba(35 / 255.0, 86 / 255.0, 246 / 255.0));
    EXPECT_EQ(bar->player->rate(), 0);

    // A tap sets isRecording and highlights the image, and the direct call below undoes both.
    ASSERT_TRUE(driver.tap(*driver.findByIdentifier("velk.playAudio.toggle")));
    EXPECT_TRUE(bar->isRecording);
    EXPECT_TRUE(image->isHighlighted());
    driver.advance(1);
    EXPECT_EQ(text(bar->lblcurrentText), "00:01");
    EXPECT_NEAR(slider->value(), 1, 0.01);
    bar->startOrStopAudioRecording();
    EXPECT_EQ(bar->player->rate(), 0);
    EXPECT_FALSE(image->isHighlighted());
    EXPECT_FALSE(bar->isRecording);

    // A drag while paused seeks to the whole second and plays, keeping the paused look.
    slider->setValue(1.7);
    slider->sendActions(ui::ControlEvent::valueChanged);
    EXPECT_NEAR(bar->player->currentTime().seconds(), 1.0, 1e-6);
    EXPECT_NE(bar->player->rate(), 0);
    EXPECT_FALSE(image->isHighlighted());

    // From 1.0 s, the three-second file ends two clock seconds later, so advancing three seconds
    // is sure to pass the end. After that the player is paused at 0 and keeps its paused look.
    driver.advance(3);
    EXPECT_EQ(bar->player->rate(), 0);
    EXPECT_NEAR(bar->player->currentTime().seconds(), 0, 1e-6);
    EXPECT_FALSE(image->isHighlighted());
    EXPECT_FALSE(bar->isRecording);
}

// With a missing file the duration is zero, and with no player the toggle does nothing. When the
// audio session fails to activate, the error is logged but a player is still made. isDark switches
// the background and label colours.
TEST_F(PlayerViewsTest, TheAudioBarWithoutAPlayerOrASessionStaysPausedAndDarkOnlyWhenAsked) {
    auto light = audioBar(documents.file("missing.m4a"));
    EXPECT_EQ(light->backgroundColor(), colorFromHex("#F2F3F7"));
    EXPECT_EQ(text(light->lblOverallDuration), "00:00");
    light->player.reset();
    light->startOrStopAudioRecording();
    EXPECT_FALSE(light->imagePlay.lock()->isHighlighted());
    EXPECT_FALSE(light->isRecording);

    media::AudioSession::sharedInstance().setActivationError(base::Error{"audio", 1, "in use by a call"});
    testing::writeTone(documents.file("clip.m4a"), 2, loop);
    auto dark = audioBar(documents.file("clip.m4a"), true);
    EXPECT_TRUE(console.contains("Error updating audio view: in use by a call"));
    EXPECT_EQ(dark->backgroundColor(), gfx::Color::rgba(56 / 255.0, 56 / 255.0, 59 / 255.0));
    EXPECT_EQ(dark->lblcurrentText.lock()->textColor(), gfx::Color::whiteColor());
    EXPECT_EQ(text(dark->lblOverallDuration), "00:00");  // left as the file has it
    ASSERT_TRUE(dark->player);
}

// Twenty frames at 10 a second make a two-second movie. Each tap flips canPauseVideo, the button
// image and the rate. Running three seconds from the start passes the end, which brings back the
// play image and time 0, and one more tap plays again.
TEST_F(PlayerViewsTest, TheVideoControlTogglesAndTheEndRewindsToPlayAgainFromTheStart) {
    testing::writeMovie(documents.file("movie.mp4"), 20);  // two seconds
    auto view = videoView(documents.file("movie.mp4"));
    const auto button = view->playButton.lock();
    EXPECT_EQ(view->player->rate(), 0);

    ASSERT_TRUE(driver.tap(*button));
    EXPECT_TRUE(view->canPauseVideo);
    EXPECT_TRUE(showsImage(*button, PlayVideoView::kPauseImage));
    EXPECT_NE(view->player->rate(), 0);
    ASSERT_TRUE(driver.tap(*button));
    EXPECT_FALSE(view->canPauseVideo);
    EXPECT_TRUE(showsImage(*button, PlayVideoView::kPlayImage));
    EXPECT_EQ(view->player->rate(), 0);

    ASSERT_TRUE(driver.tap(*button));
    driver.advance(3);
    EXPECT_FALSE(view->canPauseVideo);
    EXPECT_TRUE(showsImage(*button, PlayVideoView::kPlayImage));
    EXPECT_NEAR(view->player->currentTime().seconds(), 0, 1e-6);
    ASSERT_TRUE(driver.tap(*button));
    EXPECT_NE(view->player->rate(), 0);

    // The drawn movie follows the area's size, a turn after layout.
    EXPECT_EQ(view->playerLayer->frame, view->thumImageView.lock()->bounds());
    view->setFrame({20, 100, 300, 400});
    // The layer only gets its new frame on a later turn, so the loop has to be drained before the
    // width is checked.
    driver.runUntilIdle();
    EXPECT_EQ(view->playerLayer->frame.size.width, 300);
}

}  // namespace
}  // namespace velk
