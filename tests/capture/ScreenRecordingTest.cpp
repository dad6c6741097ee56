/*
 * Exercises the agent's screen recording from start to finished movie. It covers the overlay and
 * limit timer the manager shows, frames captured from the window into an h264 and aac movie, and
 * each way a recording ends, with the alert and form attachment that follow. The fixture gives the
 * manager a window with a moving box, the floating button, the chooser and the form, a two-second
 * limit and a generated tone for the microphone. record() steps the manual clock one frame at a
 * time and waits for each frame to be appended, so frame counts come out exact.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "FastAudioSource.hpp"
#include "platform/media/MovieInspection.hpp"
#include <velk/agent/CustomButtonView.hpp>
#include <velk/agent/VelkAgentManager.hpp>
#include <velk/base/FileManager.hpp>
#include <velk/base/RunLoop.hpp>
#include <velk/capture/CircularProgressBarView.hpp>
#include <velk/capture/ReplayFileUtil.hpp>
#include <velk/capture/ScreenRecordCoordinator.hpp>
#include <velk/capture/ScreenRecorder.hpp>
#include <velk/media/GeneratedAudioSource.hpp>
#include <velk/media/MovieWriter.hpp>
#include <velk/media/MovieWriterInput.hpp>
#include <velk/media/ScreenCapture.hpp>
#include <velk/screens/FeedbackFormViewController.hpp>
#include <velk/screens/FeedbackView.hpp>
#include <velk/ui/AlertController.hpp>
#include <velk/ui/Application.hpp>
#include <velk/ui/Button.hpp>
#include <velk/ui/Renderer.hpp>
#include <velk/ui/Screen.hpp>
#include <velk/ui/ViewController.hpp>
#include <velk/ui/Window.hpp>
#include <velk/ui/testing/Driver.hpp>
#include "support/ConsoleCapture.hpp"
#include "support/MainLoopFixture.hpp"
#include "support/TempDir.hpp"

namespace velk {
namespace {

// 32 frames a second: a period the manual clock adds up without rounding.
constexpr double kFramesPerSecond = 32;
constexpr double kFrame = 1 / kFramesPerSecond;

// The form, kept open: closing it is not what these tests are about.
class Form : public FeedbackFormViewController {
public:
    void dismiss() {}
};

// The agent in a 195 x 301 point window (odd video sizes at quality 1.5), with the chooser, the form and the
// floating button up, documents in a temporary folder and a tone for the microphone.
class ScreenRecordingTest : public testing::MainLoopFixture {
protected:
    ScreenRecordingTest() {
        // Pointing the shared file manager's documents directory at the temporary folder keeps the
        // files each test writes there apart from other tests.
        base::FileManager::defaultManager().setDocumentsDirectory(documents.path());
        // Every audio source made through the default factory becomes a generated tone, so
        // recording uses a tone rather than a device.
        media::AudioSource::setDefaultFactory(
            [](int rate, int channels) { return media::GeneratedAudioSource::makeTone(rate, channels); });
        ui::Screen::main().setSize({195, 301});
        media::ScreenCapture::shared().setFramesPerSecond(kFramesPerSecond);

        window->setRootViewController(std::make_shared<ui::ViewController>());
        window->setBackgroundColor(gfx::Color::whiteColor());
        box->setBackgroundColor(gfx::Color::rgba(0, 0, 1));
        window->addSubview(box);
        for (const std::shared_ptr<ui::View>& view : std::initializer_list<std::shared_ptr<ui::View>>{button, chooser, form}) {
            window->addSubview(view);
        }
        window->makeKeyAndVisible();
        // Records every path the form is given, writing "(none)" for an empty one, so tests can
        // check when and how often a movie is attached.
        form->viewModel.screenRecordingPathDidChange = [this](const std::optional<std::string>& path) {
            attached.push_back(path.value_or("(none)"));
        };

        // Gives the manager this window and these views. The tests later read and hide them to see
        // how the manager shows and restores each one.
        manager->mainWindow = window;
        manager->customButtonView = button;
        manager->feedbackView = chooser;
        manager->feedbackFormViewController = form;
        manager->localization = {{"velk_ok_button_title", "OK"}};
        // The two-second limit keeps limit tests short. The timer interval of 2 and the 64 frame
        // steps in the first test both follow from it.
        manager->circularViewDuration = 2;
    }

    // Stops any capture a test left running and waits up to 30 s. The empty async post wakes the
    // main loop, so runUntil sees stopped change. Then every shared setting this fixture changed
    // is put back.
    ~ScreenRecordingTest() override {
        auto& capture = media::ScreenCapture::shared();
        if (capture.isRecording()) {
            bool stopped = false;
            capture.stopCapture([&](auto) { stopped = true; base::RunLoop::main().async([] {}); });
            base::RunLoop::main().runUntil([&] { return stopped; }, 30);
        }
        capture.setPermissionPrompt(nullptr);
        capture.setFramesPerSecond(media::ScreenCapture::kDefaultFramesPerSecond);
        capture.setScale(1);
        media::AudioSource::setDefaultFactory(nullptr);
        ui::Screen::main().setSize({ui::Screen::kDefaultWidth, ui::Screen::kDefaultHeight});
    }

    // Returns the member by reference, so it reads whichever recorder the coordinator holds at the
    // time of the call.
    const std::shared_ptr<ScreenRecorder>& recorder() const { return manager->screenRecord->screenRecorder; }

    // Turns the main loop until `done` holds. The capture, the writer and the encoder work on queues of their
    // own and do not always wake the main loop, so it looks again every few milliseconds.
    static bool waitFor(const std::function<bool()>& done) {
        // Makes up to 6000 looks of 5 ms each, about 30 s, before giving up. A final done()
        // decides the result.
        for (int look = 0; look < 6000 && !done(); ++look) base::RunLoop::main().runUntil(done, 0.005);
        return done();
    }

    // Lets `frames` refreshes pass, each captured frame reaching the movie before the next one is drawn.
    void record(int frames) {
        for (int frame = 0; frame < frames; ++frame) {
            // The box moves 3 points a frame and wraps at 150, so each frame draws something new.
            box->setFrame({std::fmod(frame * 3.0, 150), 40, 40, 40});
            const std::size_t before = recorder()->appendedFrameCount();
            loop.advance(kFrame);
            // A frame is done only when exactly one more frame has been appended and the video
            // input is ready again. This keeps the next clock step from running ahead of the
            // writer.
            ASSERT_TRUE(waitFor([&] {
                return recorder()->appendedFrameCount() == before + 1 && recorder()->videoInput->isReadyForMoreMediaData();
            })) << "frame " << frame;
        }
    }

    void start() {
        manager->startScreenRecording();
        // No frames are stepped until the manager reports the recording in progress.
        ASSERT_TRUE(waitFor([&] { return manager->isRecordingInProgress; }));
    }

    bool waitForCompletion() {
        // Completion needs both the manager's flag and the recorder to have stopped.
        return waitFor([&] { return !manager->isRecordingInProgress && !recorder()->isRecording(); });
    }

    std::optional<std::string> alertMessage() const {
        auto alert = driver.presentedAlert();
        return alert ? alert->message() : std::nullopt;
    }

    static bool recordingFileExists() { return base::FileManager::defaultManager().fileExists(ReplayFileUtil::filePath().path()); }

    testing::TempDir documents;
    std::shared_ptr<ui::Window> window = std::make_shared<ui::Window>(gfx::Rect{0, 0, 195, 301});
    std::shared_ptr<ui::View> box = std::make_shared<ui::View>(gfx::Rect{0, 40, 40, 40});
    std::shared_ptr<CustomButtonView> button = std::make_shared<CustomButtonView>();
    std::shared_ptr<FeedbackView> chooser = std::make_shared<FeedbackView>();
    std::shared_ptr<Form> form = std::make_shared<Form>();
    std::shared_ptr<VelkAgentManager> manager = std::make_shared<VelkAgentManager>();
    std::vector<std::string> attached;
    ui::testing::Driver driver{window, loop.clock()};
};

// The limit removes the overlay at once and shows the finished alert. The movie is complete once
// waitForCompletion returns, but the form gets it only one clock second later, and that is also
// when the hidden chooser and form reappear.
TEST_F(ScreenRecordingTest, TheLimitStopsWithTheFinishedAlertAndTheCompleteMovieIsAttachedASecondLater) {
    start();
    EXPECT_TRUE(chooser->isHidden()) << "the chooser makes way for the recording";
    const auto overlay = window->viewWithTag(VelkAgentManager::kRecorderTag);
    ASSERT_TRUE(overlay);
    EXPECT_EQ(overlay->frame(), (gfx::Rect{155, 50.5, 60, 80})) << "its left 40 points at the right edge";
    EXPECT_EQ(manager->circularProgressBarView->frame(), (gfx::Rect{7, 44, 30, 30}));
    ASSERT_TRUE(manager->recordingTimer);
    EXPECT_EQ(manager->recordingTimer->interval(), 2);

    // 2 × 32 − 1 = 63 frames, so the limit falls on the 64th step, at exactly 2 s.
    record(int(2 * kFramesPerSecond) - 1);
    loop.advance(kFrame);  // the limit
    EXPECT_FALSE(window->viewWithTag(VelkAgentManager::kRecorderTag)) << "the overlay goes at once";
    ASSERT_TRUE(driver.presentedAlert());
    EXPECT_EQ(driver.presentedAlert()->title(), "Recording Finished");
    EXPECT_EQ(alertMessage(), "Maximum recording duration reached.");
    EXPECT_EQ(driver.alertActionTitles(), std::vector<std::string>{"OK"});

    ASSERT_TRUE(waitForCompletion());
    EXPECT_TRUE(attached.empty()) << "the form gets the movie a second after it is complete";
    const auto movie = testing::inspectMovie(ReplayFileUtil::filePath().path());
    ASSERT_TRUE(movie.video && movie.audio);
    EXPECT_EQ(movie.video->codec, "h264");
    // 195 × 1.5 = 292.5 and 301 × 1.5 = 451.5, and the expectations show both end on even numbers,
    // 292 and 452.
    EXPECT_EQ(movie.video->width, 292) << "195 points x 1.5, made even";
    EXPECT_EQ(movie.video->height, 452);
    EXPECT_EQ(movie.audio->codec, "aac");
    EXPECT_NEAR(movie.duration, 2.0, 0.1);

    // Hiding both here shows that the attachment a second later is what makes them visible again.
    chooser->setHidden(true);
    form->setHidden(true);
    loop.advance(1.0);
    EXPECT_EQ(attached, std::vector<std::string>{ReplayFileUtil::filePath().path()});
    EXPECT_EQ(form->viewModel.screenRecordingPath(), ReplayFileUtil::filePath().path());
    EXPECT_FALSE(chooser->isHidden());
    EXPECT_FALSE(form->isHidden());
}

// A source ten times faster than real time supplies about 20 s of sound in 2 s of clock. Both the
// movie and its decoded audio stay near 2 s, so the excess sound does not reach the file.
TEST_F(ScreenRecordingTest, AMicrophoneFasterThanRealTimeLeavesTheMovieWithinTheLimit) {
    // Ten seconds of sound for every second of the clock.
    media::AudioSource::setDefaultFactory(
        [](int rate, int channels) { return std::make_shared<testing::FastAudioSource>(rate, channels, 10); });
    start();
    record(int(2 * kFramesPerSecond) - 1);
    loop.advance(kFrame);  // the limit
    ASSERT_TRUE(waitForCompletion());
    const auto movie = testing::inspectMovie(ReplayFileUtil::filePath().path());
    ASSERT_TRUE(movie.video && movie.audio);
    EXPECT_NEAR(movie.duration, 2.0, 0.1);
    EXPECT_NEAR(double(movie.audio->decodedFrames) / movie.audio->sampleRate, 2.0, 0.1);
}

// One second of frames, then a tap on the start button, which here acts as stop. The timer and
// overlay go at once, and the movie holds exactly 32 frames, with no alert and no logged error.
TEST_F(ScreenRecordingTest, AStopTapEndsWithoutAnAlertAndAttachesTheMovie) {
    ASSERT_FALSE(recordingFileExists());
    testing::ConsoleCapture console;  // a first recording, with no earlier one to clear, reports no failure
    start();
    record(int(kFramesPerSecond));
    ASSERT_TRUE(driver.tap(*manager->startButton));
    EXPECT_FALSE(manager->recordingTimer);
    EXPECT_FALSE(window->viewWithTag(VelkAgentManager::kRecorderTag));
    manager->stopScreenRecording();  // a second stop finds nothing to stop
    ASSERT_TRUE(waitForCompletion());
    loop.advance(1.0);
    EXPECT_FALSE(driver.presentedAlert());
    EXPECT_EQ(attached, std::vector<std::string>{ReplayFileUtil::filePath().path()});
    const auto movie = testing::inspectMovie(ReplayFileUtil::filePath().path());
    ASSERT_TRUE(movie.video);
    EXPECT_EQ(movie.video->decodedFrames, int(kFramesPerSecond));
    EXPECT_EQ(console.errors(), std::vector<std::string>{});
}

// Backgrounding with no recording changes nothing. During a recording it marks the recording
// interrupted, and the choice alert appears only after the recording has completed. "Use recorded
// version" attaches the movie at once. "Start Over" hides the chooser and begins a new recording,
// and ending that recording at its limit shows the finished alert.
TEST_F(ScreenRecordingTest, GoingToTheBackgroundStopsWithoutTheFinishedAlertAndAsksWhatToDo) {
    ui::Application::shared().enterBackground();  // with no recording nothing happens
    ui::Application::shared().enterForeground();
    EXPECT_FALSE(manager->isRecordingInterupted);

    struct Case { const char* action; bool attaches; };
    for (const Case c : {Case{"Use recorded version", true}, Case{"Start Over", false}}) {
        attached.clear();
        start();
        record(8);
        ui::Application::shared().enterBackground();
        ui::Application::shared().enterForeground();
        EXPECT_TRUE(manager->isRecordingInterupted) << c.action;
        EXPECT_FALSE(driver.presentedAlert()) << c.action;
        ASSERT_TRUE(waitForCompletion()) << c.action;
        ASSERT_TRUE(driver.presentedAlert()) << c.action;
        EXPECT_EQ(driver.presentedAlert()->title(), "Video record interupted") << "the text table has no title";
        EXPECT_EQ(driver.alertActionTitles(), (std::vector<std::string>{"Use recorded version", "Start Over"}));
        ASSERT_TRUE(driver.tapAlertAction(c.action));
        if (c.attaches) {
            EXPECT_EQ(attached, std::vector<std::string>{ReplayFileUtil::filePath().path()}) << "at once";
            continue;
        }
        EXPECT_TRUE(attached.empty());
        EXPECT_TRUE(chooser->isHidden());
        ASSERT_TRUE(waitFor([&] { return manager->isRecordingInProgress; })) << "a new recording";
        EXPECT_FALSE(manager->isRecordingInterupted);
        record(2);
        // Waits until the new recording's file exists before ending it.
        ASSERT_TRUE(waitFor(recordingFileExists));
        // Calling the limit's handler directly ends the restarted recording the way reaching the
        // limit does.
        manager->stopScreenRecordingTimer();
        ASSERT_TRUE(driver.presentedAlert());
        EXPECT_EQ(driver.presentedAlert()->title(), "Recording Finished") << "a limit after a restart alerts again";
        ASSERT_TRUE(waitForCompletion());
    }
}

// A permission prompt that answers no makes the start fail. Every agent view is visible again,
// including the button and form hidden beforehand, and there is no overlay, timer or alert.
TEST_F(ScreenRecordingTest, ARefusedStartBringsTheAgentsViewsBackWithoutOverlay) {
    media::ScreenCapture::shared().setPermissionPrompt([](auto answer) { answer(false); });
    button->setHidden(true);
    form->setHidden(true);
    manager->startScreenRecording();
    ASSERT_TRUE(waitFor([&] { return !recorder()->isRecording(); }));
    base::RunLoop::main().runUntilIdle();
    EXPECT_FALSE(manager->isRecordingInProgress);
    EXPECT_FALSE(window->viewWithTag(VelkAgentManager::kRecorderTag));
    EXPECT_FALSE(manager->recordingTimer);
    EXPECT_FALSE(chooser->isHidden());
    EXPECT_FALSE(form->isHidden());
    EXPECT_FALSE(button->isHidden());
    EXPECT_FALSE(driver.presentedAlert()) << "the user said no; nothing to explain";
}

// A start during a recording is refused without touching it. The button is shown again, the
// overlay stays, and the movie holds all 4 + 4 frames from both sides of the refused call.
TEST_F(ScreenRecordingTest, ASecondStartLeavesTheRunningRecordingAlone) {
    start();
    record(4);
    button->setHidden(true);
    manager->startScreenRecording();
    ASSERT_TRUE(waitFor([&] { return !button->isHidden(); })) << "refused, with the floating button shown";
    EXPECT_TRUE(window->viewWithTag(VelkAgentManager::kRecorderTag));
    record(4);
    ASSERT_TRUE(driver.tap(*manager->startButton));
    ASSERT_TRUE(waitForCompletion());
    EXPECT_EQ(testing::inspectMovie(ReplayFileUtil::filePath().path()).video->decodedFrames, 8);
}

// After the writer is started a second time, the next frame step ends the recording at once. The
// timer and overlay are gone, the file is deleted, a failure alert is shown and the chooser is
// restored. Nothing is attached, even two seconds later.
TEST_F(ScreenRecordingTest, AWriterFailureEndsTheRecordingAtOnceAndDiscardsTheFile) {
    start();
    record(8);
    ASSERT_TRUE(waitFor(recordingFileExists));
    chooser->setHidden(true);
    recorder()->assetWriter->startWriting();  // a second start fails the writer
    loop.advance(kFrame);
    ASSERT_TRUE(waitForCompletion());
    EXPECT_FALSE(manager->recordingTimer);
    EXPECT_FALSE(window->viewWithTag(VelkAgentManager::kRecorderTag));
    EXPECT_FALSE(recordingFileExists());
    base::RunLoop::main().runUntilIdle();
    ASSERT_TRUE(alertMessage());
    EXPECT_NE(alertMessage()->find("The screen recording failed"), std::string::npos) << *alertMessage();
    EXPECT_FALSE(chooser->isHidden());
    loop.advance(2);
    EXPECT_TRUE(attached.empty());
}

// The movie file is open right after start, yet a stop before any frame is appended deletes it,
// says that nothing was recorded and attaches nothing.
TEST_F(ScreenRecordingTest, AStopBeforeTheFirstFrameAttachesNothingAndSaysSo) {
    start();
    EXPECT_TRUE(recordingFileExists()) << "the movie is open before the capture draws its first frame";
    chooser->setHidden(true);
    ASSERT_TRUE(driver.tap(*manager->startButton));
    ASSERT_TRUE(waitForCompletion());
    base::RunLoop::main().runUntilIdle();
    EXPECT_EQ(alertMessage(), "Nothing was recorded, so there is no recording to attach.");
    EXPECT_FALSE(chooser->isHidden());
    EXPECT_FALSE(recordingFileExists());
    loop.advance(2);
    EXPECT_TRUE(attached.empty());
}

// Drives the coordinator directly, without the manager. After eight appended frames it stops, and
// the clock moves eight more frames while the stop is in flight. The count staying at 8 shows that
// frames captured after the stop are not appended. The first stop reports no error, and a second
// stop with nothing running reports one.
TEST_F(ScreenRecordingTest, BuffersThatArriveAfterTheStopAreDropped) {
    auto coordinator = std::make_shared<ScreenRecordCoordinator>();
    auto& direct = *coordinator->screenRecorder;
    bool started = false;
    // The outer optional shows whether the stop callback ran, and the inner one holds the error it
    // passed.
    std::optional<std::optional<base::Error>> stopped;
    coordinator->startRecording([&](std::optional<base::Error> error) { started = !error; },
                                [&](std::optional<base::Error> error) { stopped = error; });
    ASSERT_TRUE(waitFor([&] { return started; }));
    for (int frame = 0; frame < 8; ++frame) {
        loop.advance(kFrame);
        ASSERT_TRUE(waitFor([&] { return direct.appendedFrameCount() == std::size_t(frame + 1); }));
    }
    coordinator->stopRecording();
    loop.advance(8 * kFrame);  // the capture still draws until its stop reaches the main queue
    ASSERT_TRUE(waitFor([&] { return stopped.has_value(); }));
    EXPECT_FALSE(*stopped);
    EXPECT_EQ(direct.appendedFrameCount(), 8u);
    EXPECT_EQ(testing::inspectMovie(ReplayFileUtil::filePath().path()).video->decodedFrames, 8);

    // A stop with nothing running is harmless and says so.
    stopped.reset();
    coordinator->stopRecording();
    ASSERT_TRUE(waitFor([&] { return stopped.has_value(); }));
    EXPECT_TRUE(*stopped);
}

// The stored limit is floored to whole seconds, so 119.94 gives 119. Anything that floors to zero
// or less, is above 86400, or is not finite falls back to 120.
TEST(RecordingLimitTest, WholeSecondsFromTheStoredLimitAndTwoMinutesForWhatCannotBeOne) {
    struct Case { double stored; double limit; };
    const double inf = std::numeric_limits<double>::infinity();
    for (const Case c : {Case{120, 120}, Case{30, 30}, Case{119.94, 119}, Case{86400, 86400}, Case{0, 120},
                         Case{0.5, 120}, Case{-60, 120}, Case{86401, 120}, Case{inf, 120}, Case{-inf, 120},
                         Case{std::nan(""), 120}}) {
        EXPECT_EQ(VelkAgentManager::recordingLimit(c.stored), c.limit) << c.stored;
    }
}

// Each quality level maps to an exact factor: 1.5 is high, 0.3 is lowest and best is 2.0. A value
// between levels, such as 1.25, maps to no level at all rather than the nearest one.
TEST(RecordingQualityTest, RawValuesAreTheSevenFactorsExactly) {
    using Q = ScreenRecorder::recordingQuality;
    EXPECT_EQ(ScreenRecorder::recordingQualityFromRawValue(1.5), Q::high);
    EXPECT_EQ(ScreenRecorder::recordingQualityFromRawValue(0.3), Q::lowest);
    EXPECT_EQ(ScreenRecorder::recordingQualityFromRawValue(1.25), std::nullopt);
    EXPECT_EQ(ScreenRecorder::rawValue(Q::best), 2.0);
}

// A 40 × 40 ring is animated over 10 s and rendered at scale 1. At 5 s the red sector covers the
// right half, above and below the centre, but not the lower left. At 11 s, past the duration,
// every sampled point is red.
TEST(CircularProgressBarViewTest, ARedSectorSweepsClockwiseFromTheTopOverTheDuration) {
    testing::ManualMainLoop loop;
    auto ring = std::make_shared<CircularProgressBarView>(gfx::Rect{0, 0, 40, 40});
    ring->progressAnimation(10);
    const auto pixel = [&](int x, int y) { return ui::Renderer::render(*ring, 1).pixel(x, y); };
    constexpr std::uint32_t red = 0xffff0000u, white = 0xffffffffu;
    EXPECT_EQ(pixel(25, 10), white) << "nothing red at the start";
    loop.advance(5);
    EXPECT_EQ(pixel(25, 10), red) << "the right half after half the time, around the frame's middle";
    EXPECT_EQ(pixel(25, 30), red);
    EXPECT_EQ(pixel(15, 30), white);
    loop.advance(6);
    EXPECT_EQ(pixel(15, 30), red) << "full, and it stays full";
    EXPECT_EQ(pixel(15, 10), red);
}

}  // namespace
}  // namespace velk
