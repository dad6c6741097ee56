/*
 * Runs the audio recording dialog over a real feedback form. Each test loads the dialog from its
 * nib, gives it a shared capture object and a configuration merged onto default branding, and
 * makes the form its delegate. A tap on the submit button starts recording and a countdown driven
 * by the manual clock. The countdown's end, the user's stop or a full recording then stops the
 * capture and removes the dialog, and only after kHandOverDelay is the path set in the form's view
 * model. Closing, a failed start or a recording without sound must hand nothing over. Other checks
 * read the limit parsing, the timer text and the theme colours.
 */
#include <filesystem>

#include "CaptureFixture.hpp"
#include "FastAudioSource.hpp"
#include <velk/capture/AudioCapture.hpp>
#include <velk/capture/AudioPlayerView.hpp>
#include <velk/media/AudioRecorder.hpp>
#include <velk/media/PlayerItem.hpp>
#include <velk/screens/FeedFormViewModel.hpp>
#include <velk/screens/FeedbackFormViewController.hpp>
#include <velk/ui/Button.hpp>
#include <velk/ui/Label.hpp>

namespace velk {
namespace {

using base::Value;

class TestForm : public FeedbackFormViewController {
public:
    // The form's dismiss does nothing here, so the form stays in the window through every test.
    void dismiss() override {}
};

class AudioPlayerViewTest : public testing::CaptureFixture {
protected:
    AudioPlayerViewTest() {
        // Fixed titles let the tests compare the start label's text.
        AppManager::shared().localization = {{"velk_start_recording_title", "Start"},
                                             {"velk_stop_recording_title", "Stop"},
                                             {"velk_audio_recording_title", "Record audio"}};
        form->setFrame(window->bounds());
        window->addSubview(form);
    }

    // A dialog over the form, as the form's audio action opens it.
    std::shared_ptr<AudioPlayerView> open(const Value& changes = Value::object(), bool isDark = false) {
        auto dialog = ui::View::loadFromNib<AudioPlayerView>();
        dialog->audioCapture = capture;
        Value configuration = {{"branding", {{"branding-velk-primary-button-bg", "#3A5BD9"}}}};
        // Changes are merged over the default branding, so a test can add or override single keys.
        configuration.update(changes);
        dialog->detailDictionay = configuration;
        dialog->isDark = isDark;
        dialog->setFrame(form->bounds());
        form->addSubview(dialog);
        dialog->updateAudioView();
        dialog->delegate = form;
        // Draining the loop lets layout and any queued setup finish before the test reads the
        // dialog.
        driver.runUntilIdle();
        return dialog;
    }

    static std::string text(const std::weak_ptr<ui::Label>& label) { return label.lock()->text(); }
    // The form's view model holds a path only once the dialog has handed the recording over.
    const std::optional<std::string>& handedOver() const { return form->viewModel.audioRecordingPath(); }

    std::shared_ptr<TestForm> form = std::make_shared<TestForm>();
    std::shared_ptr<AudioCapture> capture = std::make_shared<AudioCapture>();
};

TEST_F(AudioPlayerViewTest, TheCountdownRunsToItsLimitThenStopsAndHandsTheFileToTheFormASecondLater) {
    auto dialog = open({{"videoAudioMaxDuration", "0.05"}});  // three seconds
    const auto timer = dialog->labelTimer.lock();
    EXPECT_TRUE(timer->isHidden());
    EXPECT_EQ(text(dialog->labelStart), "Start");
    ASSERT_TRUE(driver.tap(*dialog->submitButton.lock()));
    // The form is hidden so the hand-over can be seen to show it again.
    form->setHidden(true);
    EXPECT_TRUE(dialog->isRecording);
    EXPECT_FALSE(timer->isHidden());
    // Before the first tick, the timer shows the whole limit as minutes and seconds.
    EXPECT_EQ(timer->text(), "00:03");
    EXPECT_EQ(text(dialog->labelStart), "Stop");
    ASSERT_TRUE(capture->audioRecord);
    EXPECT_TRUE(capture->audioRecord->isRecording());
    const std::string path = dialog->stringAudioPath;
    EXPECT_EQ(path, documents.file("recordAudio/1700000000.m4a"));

    loop.advance(1);
    EXPECT_EQ(timer->text(), "00:02");
    loop.advance(2);
    // Stopped in the last tick: the recorder is done and the dialog gone.
    EXPECT_EQ(timer->text(), "00:00");
    EXPECT_FALSE(dialog->isRecording);
    EXPECT_FALSE(dialog->superview());
    EXPECT_FALSE(capture->audioRecord);
    // The file is not handed over at the stop; that waits for kHandOverDelay of clock time.
    EXPECT_FALSE(handedOver());
    loop.advance(AudioPlayerView::kHandOverDelay);
    EXPECT_EQ(handedOver(), path);
    EXPECT_FALSE(form->isHidden());
    const auto item = media::PlayerItem::withURL(base::URL::fileURL(path));
    ASSERT_EQ(item->status(), media::PlayerItem::Status::readyToPlay);
    // Three seconds of countdown give a three-second file.
    EXPECT_NEAR(item->duration().seconds(), 3.0, 0.1);
}

TEST_F(AudioPlayerViewTest, TheLimitIsTextMinutesAndFallsBackToTwoMinutesWhenItGivesNoUsableCountdown) {
    // The limit is minutes given as text: 1.5 gives 90 seconds, and 0.333 gives 19.98, which is
    // cut to 19. Sixty minutes are 3600 seconds, shown as 00:00 because the label has no hours.
    // Text that is not a plain finite positive number, or a value under one second (0.001 minutes
    // is 0.06 s), falls back to 120 seconds.
    const struct {
        Value limit;
        std::int64_t seconds;
        const char* shown;
    } cases[] = {
        {nullptr, 120, "02:00"},  // absent
        {"1.5", 90, "01:30"},
        {"0.333", 19, "00:19"},
        {"60", 3600, "00:00"},
        {5, 120, "02:00"},  // a number, not text
        {"3min", 120, "02:00"},
        {" 3", 120, "02:00"},
        {"0", 120, "02:00"},
        {"-1", 120, "02:00"},
        {"0.001", 120, "02:00"},  // less than a second
        {"inf", 120, "02:00"},
        {"nan", 120, "02:00"},
        {"1e300", 120, "02:00"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.limit.dump());
        auto dialog = open(c.limit.is_null() ? Value::object() : Value{{"videoAudioMaxDuration", c.limit}});
        EXPECT_EQ(dialog->counter, c.seconds);
        EXPECT_EQ(text(dialog->labelTimer), c.shown);
        // Each dialog is closed before the next one opens on the same capture.
        dialog->closeView();
    }
    // Each conversion is logged, the two-minute fallback included.
    EXPECT_TRUE(console.contains("2.0 minutes is equal to 120.0 seconds."));
    EXPECT_TRUE(console.contains("1.5 minutes is equal to 90.0 seconds."));
}

TEST_F(AudioPlayerViewTest, ALimitOfAnHourShowsNoHoursButStillCountsEverySecond) {
    auto dialog = open({{"videoAudioMaxDuration", "60"}});
    ASSERT_TRUE(driver.tap(*dialog->submitButton.lock()));
    loop.advance(1);
    // One tick after 3600 seconds shows 59:59: minutes wrap at 60, but the count keeps every
    // second.
    EXPECT_EQ(text(dialog->labelTimer), "59:59");
    EXPECT_TRUE(dialog->isRecording);
    dialog->startOrStopAudioRecording();  // the user's stop
    EXPECT_FALSE(dialog->superview());
    loop.advance(AudioPlayerView::kHandOverDelay);
    // A user stop hands over the same path, after the same delay, as a countdown stop.
    EXPECT_EQ(handedOver(), dialog->stringAudioPath);
}

TEST_F(AudioPlayerViewTest, AMicrophoneFasterThanRealTimeFillsTheLimitAndNoMore) {
    // Ten seconds of sound for every second of the clock, under a limit of six seconds.
    media::AudioSource::setDefaultFactory(
        [](int sampleRate, int channels) { return std::make_shared<testing::FastAudioSource>(sampleRate, channels, 10); });
    // 0.1 minutes is a limit of 6 seconds.
    auto dialog = open({{"videoAudioMaxDuration", "0.1"}});
    ASSERT_TRUE(driver.tap(*dialog->submitButton.lock()));
    const std::string path = dialog->stringAudioPath;
    form->setHidden(true);
    loop.advance(1);
    // The recording is full after a second of the clock: it stops as when the countdown runs out.
    EXPECT_FALSE(dialog->isRecording);
    EXPECT_FALSE(dialog->superview());
    loop.advance(AudioPlayerView::kHandOverDelay);
    EXPECT_EQ(handedOver(), path);
    const auto item = media::PlayerItem::withURL(base::URL::fileURL(path));
    ASSERT_EQ(item->status(), media::PlayerItem::Status::readyToPlay);
    // After one clock second the source has produced 10 seconds of sound, yet the file holds only
    // the 6-second limit.
    EXPECT_NEAR(item->duration().seconds(), 6.0, 0.1);
}

TEST_F(AudioPlayerViewTest, ClosingStopsTheRecorderAndHandsNothingOver) {
    // Closing is checked both while idle and one second into a recording.
    for (bool recording : {false, true}) {
        SCOPED_TRACE(recording);
        auto dialog = open();
        if (recording) {
            ASSERT_TRUE(driver.tap(*dialog->submitButton.lock()));
            loop.advance(1);
        }
        ASSERT_TRUE(driver.tap(*dialog->closeButton.lock()));
        EXPECT_FALSE(dialog->superview());
        EXPECT_FALSE(capture->audioRecord);
        loop.advance(10);
        EXPECT_FALSE(handedOver());
        // The counter is 120 when nothing was started and 119 after the single tick, and it does
        // not move during the 10 seconds that follow.
        EXPECT_EQ(dialog->counter, 120 - (recording ? 1 : 0));  // the countdown stopped too
    }
    // An opener that drops the dialog mid-recording does not leave the microphone on.
    auto dropped = open();
    dropped->startOrStopAudioRecording();
    ASSERT_TRUE(capture->audioRecord);
    dropped->removeFromSuperview();
    // Dropping the last reference to the dialog must stop the capture's recorder.
    dropped.reset();
    EXPECT_FALSE(capture->audioRecord);
}

TEST_F(AudioPlayerViewTest, ARecorderThatCannotStartLeavesTheDialogIdleWithAnAlertAndHandsNothingOver) {
    // A file placed where the recordings folder belongs makes the recorder fail to start.
    ASSERT_TRUE(base::FileManager::defaultManager().write(documents.file("recordAudio"), "in the way"));
    auto dialog = open();
    ASSERT_TRUE(driver.tap(*dialog->submitButton.lock()));
    driver.runUntilIdle();
    EXPECT_FALSE(dialog->isRecording);
    EXPECT_TRUE(dialog->labelTimer.lock()->isHidden());
    EXPECT_EQ(text(dialog->labelStart), "Start");
    EXPECT_TRUE(dialog->superview());
    const auto alert = driver.presentedAlert();
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->message(), "The microphone could not be started, so nothing was recorded.");
    // 130 seconds pass, more than the whole 120-second limit, and the timer still shows the full
    // limit, so no countdown ran.
    loop.advance(130);
    EXPECT_EQ(text(dialog->labelTimer), "02:00");
    EXPECT_FALSE(handedOver());
}

TEST_F(AudioPlayerViewTest, ARecordingWithoutSoundEndsWithTheMicrophoneAlertAndHandsNothingOver) {
    auto dialog = open();
    ASSERT_TRUE(driver.tap(*dialog->submitButton.lock()));
    const std::string path = dialog->stringAudioPath;
    form->setHidden(true);
    dialog->startOrStopAudioRecording();  // the user stops before the first buffer
    driver.runUntilIdle();
    EXPECT_FALSE(dialog->superview());
    const auto alert = driver.presentedAlert();
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->message(), "The microphone could not be started, so nothing was recorded.");
    EXPECT_FALSE(form->isHidden());
    // Waiting one second past the hand-over delay shows that no hand-over is coming.
    loop.advance(AudioPlayerView::kHandOverDelay + 1);
    EXPECT_FALSE(handedOver());
    // The file without sound is removed rather than left in the recordings folder.
    EXPECT_FALSE(base::FileManager::defaultManager().fileExists(path));
}

TEST_F(AudioPlayerViewTest, TheStartControlsRadiusReadsPixelsAndTheDarkThemeWinsOverBranding) {
    // A px suffix is accepted and a bare number is taken as it is; anything unparsable or empty
    // falls back to a radius of 8.
    const struct {
        const char* radius;
        double expected;
    } cases[] = {{"12px", 12}, {"4", 4}, {"abc", 8}, {"", 8}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.radius);
        auto dialog = open({{"branding", {{"branding-velk-primary_btn-border-radius", c.radius}}}});
        EXPECT_EQ(dialog->submitButton.lock()->layer().cornerRadius, c.expected);
        dialog->closeView();
    }
    const Value branding = {{"branding",
                             {{"branding-velk-popup-dialog-agent-bg", "#FF0000"},
                              {"branding-velk-primary-button-text-color", "#00FF00"}}}};
    auto light = open(branding);
    // Without the dark theme, the branded background and label colour are used.
    EXPECT_EQ(light->backgroundColor(), gfx::Color::rgba(1, 0, 0));
    EXPECT_EQ(light->labelStart.lock()->textColor(), gfx::Color::rgba(0, 1, 0));
    light->closeView();
    auto dark = open(branding, true);
    // The dark theme gives a black background and white text on all three labels, whatever the
    // branding says.
    EXPECT_EQ(dark->backgroundColor(), gfx::Color::black());
    for (const auto& label : {dark->labelStart, dark->labelTimer, dark->labelMessage}) {
        EXPECT_EQ(label.lock()->textColor(), gfx::Color::whiteColor());
    }
}

}  // namespace
}  // namespace velk
