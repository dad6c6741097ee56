#include <gtest/gtest.h>

#include <optional>

#include "platform/media/MovieInspection.hpp"
#include <velk/base/RunLoop.hpp>
#include <velk/capture/VideoRecorder.hpp>
#include <velk/media/MovieWriterInput.hpp>
#include <velk/media/PixelBuffer.hpp>
#include <velk/media/PixelBufferPool.hpp>
#include <velk/media/Player.hpp>
#include <velk/media/PlayerLayer.hpp>
#include <velk/ui/Renderer.hpp>
#include <velk/ui/Screen.hpp>
#include <velk/ui/Window.hpp>
#include "support/HostPattern.hpp"
#include "support/MainLoopFixture.hpp"
#include "support/TempDir.hpp"

namespace velk {
namespace {

// 32 refreshes a second: a period the clock adds up without rounding.
constexpr double kRefreshRate = 32;

class VideoRecorderTest : public testing::MainLoopFixture {
protected:
    VideoRecorderTest() {
        ui::Screen::main().setScale(2);
        window->setBackgroundColor(gfx::Color::whiteColor());
        box->setBackgroundColor(gfx::Color::rgba(1, 0, 0));
        window->addSubview(box);
        window->makeKeyAndVisible();
        recorder->framesPerSecond = kRefreshRate;
        recorder->outputVideoPath = dir.file("view.mp4");
        recorder->customSetUp();
    }

    ~VideoRecorderTest() override { ui::Screen::main().setScale(ui::Screen::kDefaultScale); }

    // Turns the main loop, which draws the frames, until the recorder has appended `frames` and the writer
    // has room for the next one. Both happen on other queues without waking the main loop, so the loop looks
    // again every few milliseconds.
    bool waitForFrames(std::size_t frames) {
        const auto settled = [&] {
            return recorder->appendedFrameCount() == frames && recorder->videoWriterInput->isReadyForMoreMediaData();
        };
        for (int look = 0; look < 6000 && !settled(); ++look) base::RunLoop::main().runUntil(settled, 0.005);
        return settled();
    }

    std::optional<base::Error> stop() {
        bool done = false;
        std::optional<base::Error> outcome;
        recorder->stopRecording([&](std::optional<base::Error> error) {
            outcome = std::move(error);
            done = true;
        });
        EXPECT_TRUE(base::RunLoop::main().runUntil([&] { return done; }, 60));
        return outcome;
    }

    testing::TempDir dir;
    std::shared_ptr<ui::Window> window = std::make_shared<ui::Window>(gfx::Rect{0, 0, 120, 80});
    std::shared_ptr<ui::View> box = std::make_shared<ui::View>(gfx::Rect{0, 0, 40, 20});
    std::shared_ptr<VideoRecorder> recorder = std::make_shared<VideoRecorder>();
};

TEST_F(VideoRecorderTest, RecordsAChangingWindowOneFramePerRefreshIntoAPlayableMovie) {
    base::Error error;
    ASSERT_TRUE(recorder->startRecording(&error)) << error.description;
    const int frames = 3 * int(kRefreshRate);
    for (int frame = 1; frame <= frames; ++frame) {
        box->setFrame({frame * 0.8, frame * 0.5, 40, 20});
        loop.advance(1 / kRefreshRate);
        ASSERT_TRUE(waitForFrames(frame)) << "frame " << frame << ", appended " << recorder->appendedFrameCount();
    }
    ASSERT_FALSE(stop());
    EXPECT_FALSE(recorder->isRecording);

    const auto movie = testing::inspectMovie(dir.file("view.mp4"));
    ASSERT_TRUE(movie.video);
    EXPECT_EQ(movie.video->codec, "h264");
    EXPECT_EQ(movie.video->width, 240) << "the window's points times the screen's scale";
    EXPECT_EQ(movie.video->height, 160);
    EXPECT_EQ(movie.video->decodedFrames, frames);
    EXPECT_NEAR(movie.duration, 3.0, 0.01) << "times from the display link, the first frame at zero";
}

TEST_F(VideoRecorderTest, DrawsTheWindowTopDownAtTheScreenScaleOverWhateverTheBufferHeld) {
    recorder->outputBufferPool = media::PixelBufferPool::create(240, 160);
    std::shared_ptr<media::PixelBuffer> pixels;
    auto canvas = recorder->makePixelBufferContext(pixels);
    ASSERT_TRUE(pixels->isLocked()) << "locked while it is drawn and appended";
    ui::Renderer::drawContents(*canvas, *window);
    canvas.reset();
    const auto at = [&](int x, int y) {
        return reinterpret_cast<const std::uint32_t*>(pixels->baseAddress() + y * pixels->bytesPerRow())[x];
    };
    EXPECT_EQ(at(70, 30), 0xffff0000u) << "the red box at the top left, 40 x 20 points as 80 x 40 pixels";
    EXPECT_EQ(at(90, 30), 0xffffffffu);
    EXPECT_EQ(at(70, 150), 0xffffffffu);

    // Back in the pool, the buffer comes out again with the old frame; what the next drawing leaves bare (here all of
    // it) is cleared by the time its canvas goes, so an old frame never shows through.
    std::fill_n(reinterpret_cast<std::uint32_t*>(pixels->baseAddress()), 240, 0xff00ff00u);
    pixels.reset();
    auto again = recorder->makePixelBufferContext(pixels);
    again.reset();
    EXPECT_EQ(reinterpret_cast<const std::uint32_t*>(pixels->baseAddress())[10], 0u);
}

TEST_F(VideoRecorderTest, TheMovieShowsTheHostsOwnScreenUnderTheAgentsViews) {
    using testing::HostPattern;
    int asked = 0;
    window->setHostContentProvider([&asked] {
        ++asked;  // on the main thread, which the render queue waits for
        return HostPattern::image(240, 160, 2);
    });
    ASSERT_TRUE(recorder->startRecording());
    for (int frame = 1; frame <= 3; ++frame) {
        loop.advance(1 / kRefreshRate);
        ASSERT_TRUE(waitForFrames(frame));
    }
    ASSERT_FALSE(stop());
    EXPECT_GE(asked, 3) << "the host was asked for each frame";

    const gfx::Image first =
        media::PlayerLayer::create(media::Player::withURL(base::URL::fileURL(dir.file("view.mp4"))))->currentFrame();
    ASSERT_EQ(first.pixelWidth(), 240);
    const struct {
        gfx::Point at;  // in points
        gfx::Color color;
    } cases[] = {{{20, 10}, gfx::Color::rgba(1, 0, 0)},
                 {{50, 30}, HostPattern::color(HostPattern::kTopLeft)},
                 {{100, 20}, HostPattern::color(HostPattern::kTopRight)},
                 {{20, 60}, HostPattern::color(HostPattern::kBottomLeft)},
                 {{100, 70}, HostPattern::color(HostPattern::kBottomRight)}};
    for (const auto& c : cases) {
        const gfx::Color seen = first.colorAt(int(c.at.x * 2), int(c.at.y * 2));
        EXPECT_TRUE(HostPattern::near(seen, c.color))
            << c.at.x << "," << c.at.y << ": rgb(" << seen.red << ", " << seen.green << ", " << seen.blue << ")";
    }
}

TEST_F(VideoRecorderTest, ARefreshWhileAFrameRendersIsSkippedAndStoppingThenNeverWaitsOnTheMainQueue) {
    ASSERT_TRUE(recorder->startRecording());
    // The first frame waits for this thread to draw the window; the second finds it still rendering.
    recorder->writeVideoFrame();
    recorder->writeVideoFrame();
    // Stopping from here while that frame waits for the main queue must not wait for it.
    bool done = false;
    std::optional<base::Error> outcome;
    recorder->stopRecording([&](std::optional<base::Error> error) {
        outcome = std::move(error);
        done = true;
    });
    ASSERT_TRUE(base::RunLoop::main().runUntil([&] { return done; }, 60));
    EXPECT_FALSE(outcome);
    EXPECT_EQ(recorder->appendedFrameCount(), 1u) << "the first frame still reaches the movie";
    EXPECT_EQ(testing::inspectMovie(dir.file("view.mp4")).video->decodedFrames, 1);
}

TEST_F(VideoRecorderTest, ReleasedWhileAFrameWaitsForTheMainQueue) {
    ASSERT_TRUE(recorder->startRecording());
    recorder->writeVideoFrame();
    recorder.reset();  // would hang if the render queue kept waiting for this thread
    base::RunLoop::main().runUntilIdle();
}

TEST_F(VideoRecorderTest, RefusesToStartWithoutAWindowOrPathOrTwice) {
    ASSERT_TRUE(recorder->startRecording());
    base::Error error;
    EXPECT_FALSE(recorder->startRecording(&error));
    EXPECT_FALSE(error.description.empty());
    EXPECT_TRUE(stop()) << "nothing was drawn, so there is no movie";

    auto bare = std::make_shared<VideoRecorder>();
    bare->outputVideoPath = dir.file("other.mp4");
    EXPECT_FALSE(bare->startRecording(&error)) << "no set-up, no window";
    bare->customSetUp();
    bare->outputVideoPath.reset();
    EXPECT_FALSE(bare->startRecording(&error)) << "no path";
    EXPECT_FALSE(error.description.empty());
}

}  // namespace
}  // namespace velk
