/*
 * Tests the shared screen capture. It records the rendered window, with generated app and
 * microphone sound, into an H.264 and AAC movie. It draws the host's own content under the
 * window's views. A declined start fails, and only one capture runs at a time. Microphone buffers
 * come only when enabled. Late permission answers and repeated stops that belong to an earlier
 * capture leave a newer one recording. Answers arrive on the capture's queue, so each callback
 * posts a no-op to wake the main loop. start() and stop() spin the main loop until an atomic flag
 * set by their completion turns true. The fixture makes default audio sources generated tones and
 * puts the singleton's settings back afterwards.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <future>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "MovieInspection.hpp"
#include <velk/base/RunLoop.hpp>
#include <velk/media/GeneratedAudioSource.hpp>
#include <velk/media/MediaError.hpp>
#include <velk/media/MovieWriter.hpp>
#include <velk/media/ScreenCapture.hpp>
#include "support/HostPattern.hpp"
#include "support/MainLoopFixture.hpp"
#include "support/TempDir.hpp"
#include <velk/ui/Window.hpp>

namespace velk::media {
namespace {

// The capture answers on its own queue; a posted no-op lets a waiting main loop look again.
void wakeMainLoop() {
    base::RunLoop::main().async([] {});
}

class ScreenCaptureTest : public testing::MainLoopFixture {
protected:
    ScreenCaptureTest() {
        // Audio sources made through the default factory are tones, so no sound device is needed.
        AudioSource::setDefaultFactory([](int rate, int channels) { return GeneratedAudioSource::makeTone(rate, channels); });
        window = std::make_shared<ui::Window>(gfx::Rect{0, 0, 390, 844});
        window->setBackgroundColor(gfx::Color::whiteColor());
        // The red square covers points 20 to 120 across and 40 to 90 down, and the sampled pixels
        // are placed against it.
        auto square = std::make_shared<ui::View>(gfx::Rect{20, 40, 100, 50});
        square->setBackgroundColor(gfx::Color::rgba(1, 0, 0));
        window->addSubview(square);
        window->makeKeyAndVisible();
    }

    // The capture is process-wide, so a test left recording is stopped and its settings reset for
    // the next test.
    ~ScreenCaptureTest() override {
        auto& capture = ScreenCapture::shared();
        if (capture.isRecording()) stop();
        capture.setMicrophoneEnabled(false);
        capture.setScale(1);
        capture.setPermissionPrompt(nullptr);
        AudioSource::setDefaultFactory(nullptr);
    }

    // Runs the main loop (wall time, no sleeping) until the capture queue has answered.
    std::optional<base::Error> start(ScreenCapture::CaptureHandler handler) {
        // The flag is atomic because the capture queue sets it while the main thread reads it.
        std::atomic<bool> done = false;
        std::optional<base::Error> result;
        ScreenCapture::shared().startCapture(std::move(handler), [&](std::optional<base::Error> error) {
            result = error;
            done = true;
            wakeMainLoop();
        });
        // EXPECT rather than ASSERT, because a fatal assertion cannot return the result from this
        // helper.
        EXPECT_TRUE(base::RunLoop::main().runUntil([&] { return done.load(); }, 10));
        return result;
    }

    std::optional<base::Error> stop() {
        std::atomic<bool> done = false;
        std::optional<base::Error> result;
        ScreenCapture::shared().stopCapture([&](std::optional<base::Error> error) {
            result = error;
            done = true;
            wakeMainLoop();
        });
        EXPECT_TRUE(base::RunLoop::main().runUntil([&] { return done.load(); }, 60));
        return result;
    }

    std::shared_ptr<ui::Window> window;
    testing::TempDir dir;
};

TEST_F(ScreenCaptureTest, RecordsTheRenderedWindowWithMicrophoneSoundIntoAPlayableMovie) {
    auto& capture = ScreenCapture::shared();
    capture.setMicrophoneEnabled(true);
    capture.setScale(1.5);  // 390 x 844 points -> 585 x 1266 pixels

    auto writer = MovieWriter::create(dir.file("screenRecording.mp4"), FileType::mp4);
    auto video = MovieWriterInput::makeVideo({.width = 585, .height = 1266});
    auto audio = MovieWriterInput::makeAudio({});
    writer->addInput(audio);
    writer->addInput(video);

    std::mutex mutex;
    std::set<std::thread::id> threads;
    std::map<SampleBufferType, int> counts;
    std::atomic<int> videoFrames = 0;
    std::uint32_t squarePixel = 0, backgroundPixel = 0;
    // The handler runs on the capture queue, and the mutex guards the thread set and counts that
    // the main thread reads at the end.
    auto handler = [&](const std::shared_ptr<SampleBuffer>& buffer, SampleBufferType type, std::optional<base::Error> error) {
        ASSERT_FALSE(error);
        {
            std::lock_guard lock(mutex);
            threads.insert(std::this_thread::get_id());
            ++counts[type];
        }
        // The first buffer of either kind starts the writer, and the session begins at that
        // buffer's time stamp.
        if (writer->status() == MovieWriter::Status::unknown) {
            writer->startWriting();
            writer->startSession(buffer->presentationTimeStamp());
        }
        if (type == SampleBufferType::video) {
            const PixelBuffer& pixels = *buffer->imageBuffer();
            EXPECT_EQ(pixels.width(), 585);
            EXPECT_EQ(pixels.height(), 1266);
            // At 1.5 pixels per point, pixel (60, 90) is point (40, 60), inside the square, and
            // pixel (300, 600) is point (200, 400), on the white background.
            auto at = [&](int x, int y) { return reinterpret_cast<const std::uint32_t*>(pixels.baseAddress() + y * pixels.bytesPerRow())[x]; };
            squarePixel = at(60, 90);
            backgroundPixel = at(300, 600);
            video->append(buffer);
            ++videoFrames;
            wakeMainLoop();
        } else if (type == SampleBufferType::audioMic) {
            audio->append(buffer);
        }
    };
    ASSERT_FALSE(start(handler));
    EXPECT_TRUE(capture.isRecording());

    // Three seconds, half a second at a time, letting the encoder keep up.
    for (int step = 1; step <= 6; ++step) {
        loop.advance(0.5);
        // 15 frames per half second is 30 per second, so the six steps total the 90 frames checked
        // in the movie.
        ASSERT_TRUE(base::RunLoop::main().runUntil([&] { return videoFrames == 15 * step; }, 60)) << videoFrames;
    }
    ASSERT_FALSE(stop());
    EXPECT_FALSE(capture.isRecording());

    std::promise<void> finished;
    writer->finishWriting([&] { finished.set_value(); });
    finished.get_future().wait();
    // The error description is read only when the status check fails.
    ASSERT_EQ(writer->status(), MovieWriter::Status::completed) << writer->error()->description;

    // A single thread that is not the main one shows every buffer came from the capture's queue.
    EXPECT_EQ(threads.size(), 1u) << "everything arrives on the capture's own queue";
    EXPECT_FALSE(threads.count(std::this_thread::get_id()));
    EXPECT_GT(counts[SampleBufferType::audioApp], 0);
    EXPECT_GT(counts[SampleBufferType::audioMic], 0);
    EXPECT_EQ(squarePixel, 0xffff0000u) << "the red square, drawn at 1.5 pixels per point";
    EXPECT_EQ(backgroundPixel, 0xffffffffu);

    const auto movie = testing::inspectMovie(dir.file("screenRecording.mp4"));
    ASSERT_TRUE(movie.video && movie.audio);
    EXPECT_EQ(movie.video->codec, "h264");
    EXPECT_EQ(movie.video->width, 584);
    EXPECT_EQ(movie.video->height, 1266);
    EXPECT_EQ(movie.video->decodedFrames, 90);
    EXPECT_EQ(movie.audio->codec, "aac");
    // Decoded audio frames at 44100 per second must come to about three seconds.
    EXPECT_NEAR(movie.audio->decodedFrames / 44100.0, 3.0, 0.05);
    EXPECT_NEAR(movie.duration, 3.0, 0.1);
}

TEST_F(ScreenCaptureTest, EveryFrameHoldsTheHostsOwnScreenUnderTheAgentsViews) {
    using testing::HostPattern;
    std::atomic<int> asked = 0;
    window->setHostContentProvider([&asked] {
        // The host content is asked for on the main thread and comes back at the window's 390 x
        // 844 size, scale 1.
        EXPECT_TRUE(base::RunLoop::main().isMainThread());
        ++asked;
        return HostPattern::image(390, 844, 1);
    });
    std::mutex mutex;
    std::vector<std::map<std::string, std::uint32_t>> frames;
    ASSERT_FALSE(start([&](const std::shared_ptr<SampleBuffer>& buffer, SampleBufferType type, auto&&) {
        if (type != SampleBufferType::video) return;
        const PixelBuffer& pixels = *buffer->imageBuffer();
        auto at = [&](int x, int y) {
            return reinterpret_cast<const std::uint32_t*>(pixels.baseAddress() + y * pixels.bytesPerRow())[x];
        };
        std::lock_guard lock(mutex);
        // Point (60, 60) lies in the square. The four other points lie outside it, one in each
        // part of the window, where the host pattern must show instead of the window's white
        // background.
        frames.push_back({{"square", at(60, 60)}, {"top left", at(100, 300)}, {"top right", at(300, 100)},
                          {"bottom left", at(100, 600)}, {"bottom right", at(300, 800)}});
        wakeMainLoop();
    }));
    // 0.1 s at 30 frames per second gives the three frames waited for below.
    loop.advance(0.1);
    ASSERT_TRUE(base::RunLoop::main().runUntil(
        [&] {
            std::lock_guard lock(mutex);
            return frames.size() == 3;
        },
        60));
    ASSERT_FALSE(stop());
    EXPECT_EQ(asked.load(), 3) << "asked once per frame";
    const std::map<std::string, std::uint32_t> expected{
        {"square", 0xffff0000u}, {"top left", HostPattern::kTopLeft}, {"top right", HostPattern::kTopRight},
        {"bottom left", HostPattern::kBottomLeft}, {"bottom right", HostPattern::kBottomRight}};
    for (const auto& frame : frames) EXPECT_EQ(frame, expected);
}

TEST_F(ScreenCaptureTest, ADeclinedStartFailsOnTheCaptureQueueAndRecordsNothing) {
    auto& capture = ScreenCapture::shared();
    bool asked = false;
    // The prompt declines at once, before start() begins waiting.
    capture.setPermissionPrompt([&](auto answer) {
        asked = true;
        answer(false);
    });
    int buffers = 0;
    const auto error = start([&](auto&&...) { ++buffers; });
    EXPECT_TRUE(asked);
    ASSERT_TRUE(error);
    EXPECT_EQ(error->code, int(MediaErrorCode::permissionDenied));
    EXPECT_FALSE(capture.isRecording());
    loop.advance(1);
    EXPECT_EQ(buffers, 0);
    // After a declined start there is no capture, so stopping fails with invalidState.
    EXPECT_EQ(stop()->code, int(MediaErrorCode::invalidState)) << "nothing to stop";
}

TEST_F(ScreenCaptureTest, OneCaptureAtATimeAndNoMicrophoneUnlessEnabled) {
    std::mutex mutex;
    std::map<SampleBufferType, int> counts;
    ASSERT_FALSE(start([&](auto&&, SampleBufferType type, auto&&) {
        std::lock_guard lock(mutex);
        ++counts[type];
    }));
    // A start while one is recording fails with invalidState, and the first capture keeps running.
    const auto second = start([](auto&&...) {});
    ASSERT_TRUE(second);
    EXPECT_EQ(second->code, int(MediaErrorCode::invalidState));
    loop.advance(0.2);
    ASSERT_FALSE(stop());
    std::lock_guard lock(mutex);
    // 0.2 s at 30 frames per second gives 6 frames. The microphone is off because the fixture's
    // destructor leaves it disabled.
    EXPECT_EQ(counts[SampleBufferType::video], 6);
    EXPECT_GT(counts[SampleBufferType::audioApp], 0);
    EXPECT_EQ(counts[SampleBufferType::audioMic], 0);
}

// The user answers a start's prompt only after that start was stopped and a new one asked: the late answer,
// either way, must neither end the new start nor take its place.
TEST_F(ScreenCaptureTest, ALateAnswerToAStoppedStartLeavesTheNextStartAlone) {
    auto& capture = ScreenCapture::shared();
    for (const bool lateAnswer : {false, true}) {
        SCOPED_TRACE(lateAnswer ? "granted late" : "declined late");
        std::vector<std::function<void(bool)>> answers;
        // The prompt keeps each answer unanswered, so each start stays waiting for permission.
        capture.setPermissionPrompt([&](auto answer) { answers.push_back(answer); });
        std::atomic<int> firstBuffers = 0, secondBuffers = 0;
        std::atomic<bool> firstStarted = false, secondDone = false;
        std::optional<base::Error> secondResult;
        capture.startCapture([&](auto&&...) { ++firstBuffers; },
                             [&](std::optional<base::Error> error) { firstStarted = !error; });
        // Stopping a start still waiting for permission completes without error.
        ASSERT_FALSE(stop()) << "a start still asking is stopped at once";
        capture.startCapture([&](auto&&...) { ++secondBuffers; }, [&](std::optional<base::Error> error) {
            secondResult = error;
            secondDone = true;
            wakeMainLoop();
        });
        // Each start asked separately, so there are two answers pending.
        ASSERT_EQ(answers.size(), 2u);

        answers[0](lateAnswer);
        // Any work the late answer posts runs before the second start is granted.
        base::RunLoop::main().runUntilIdle();
        answers[1](true);
        ASSERT_TRUE(base::RunLoop::main().runUntil([&] { return secondDone.load(); }, 10));
        EXPECT_FALSE(secondResult);
        EXPECT_TRUE(capture.isRecording());
        loop.advance(0.1);
        ASSERT_FALSE(stop());
        EXPECT_GT(secondBuffers.load(), 0);
        // The first start's handler never received a buffer, and its completion never reported
        // success.
        EXPECT_EQ(firstBuffers.load(), 0);
        EXPECT_FALSE(firstStarted.load());
    }
}

// A capture stopped twice, and started again from the first stop's completion on the capture's queue: the second
// stop belongs to the capture both stopped and must not end the new one.
TEST_F(ScreenCaptureTest, ASecondStopOfTheSameCaptureLeavesTheNextOneRecording) {
    auto& capture = ScreenCapture::shared();
    ASSERT_FALSE(start([](auto&&...) {}));
    std::atomic<int> buffers = 0;
    std::atomic<bool> restarted = false;
    std::optional<base::Error> restartResult;
    // This completion runs on the capture queue and starts a new capture from there.
    capture.stopCapture([&](std::optional<base::Error>) {
        capture.startCapture([&](auto&&...) { ++buffers; }, [&](std::optional<base::Error> error) {
            restartResult = error;
            restarted = true;
            wakeMainLoop();
        });
    });
    std::atomic<bool> stoppedAgain = false;
    // This second stop was asked for the same capture as the first, and the test checks that it
    // leaves the restarted capture recording.
    capture.stopCapture([&](std::optional<base::Error>) {
        stoppedAgain = true;
        wakeMainLoop();
    });
    // Both completions must have run before the state is checked.
    ASSERT_TRUE(base::RunLoop::main().runUntil([&] { return restarted && stoppedAgain; }, 10));
    EXPECT_FALSE(restartResult);
    EXPECT_TRUE(capture.isRecording());
    loop.advance(0.1);
    ASSERT_FALSE(stop());
    EXPECT_GT(buffers.load(), 0);
}

}  // namespace
}  // namespace velk::media
