/*
 * Checks that a player layer draws its player's current video frame, fitted inside its frame with
 * white background bands where the shapes differ. It also checks that the layer follows play, seek
 * and a change of player, and that it has its window redrawn for each new picture while playing
 * but not while paused. writeMovie encodes solid-colour movies whose pixels the tests sample, and
 * near() allows for the colour shift of 4:2:0 video. The fixture writes a red-then-blue two-second
 * movie, and the grey test writes its own.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <future>

#include <velk/base/NotificationCenter.hpp>
#include <velk/base/RunLoop.hpp>
#include <velk/media/MovieWriter.hpp>
#include <velk/media/PixelBufferPool.hpp>
#include <velk/media/PlayerLayer.hpp>
#include "support/MainLoopFixture.hpp"
#include "support/TempDir.hpp"
#include <velk/ui/Renderer.hpp>
#include <velk/ui/View.hpp>
#include <velk/ui/Window.hpp>

namespace velk::media {
namespace {

// A 64 x 32 movie at 10 pictures per second, picture i filled with colourOf(i).
void writeMovie(const std::string& path, int pictures, const std::function<std::uint32_t(int)>& colourOf) {
    auto writer = MovieWriter::create(path, FileType::mp4);
    auto input = MovieWriterInput::makeVideo({.width = 64, .height = 32});
    writer->addInput(input);
    writer->startWriting();
    writer->startSession(MediaTime::zero());
    auto pool = PixelBufferPool::create(64, 32);
    // Picture i is stamped at i/10 s, so 20 pictures cover two seconds.
    for (int i = 0; i < pictures; ++i) {
        auto frame = pool->createPixelBuffer();
        for (int y = 0; y < 32; ++y) {
            // Rows are found by bytesPerRow rather than 64 * 4, so any padding at a row's end is
            // left alone.
            auto* row = reinterpret_cast<std::uint32_t*>(frame->baseAddress() + y * frame->bytesPerRow());
            std::fill(row, row + 64, colourOf(i));
        }
        input->append(SampleBuffer::makeVideo(frame, MediaTime::make(i, 10)));
    }
    // Writing finishes through a callback, and waiting on the promise makes sure the file is
    // complete before any player opens it.
    std::promise<void> done;
    writer->finishWriting([&] { done.set_value(); });
    done.get_future().wait();
}

class PlayerLayerTest : public testing::MainLoopFixture {
protected:
    PlayerLayerTest() {
        // Two seconds: red for the first second, blue for the second.
        writeMovie(movie(), 20, [](int i) { return i < 10 ? 0xffff0000u : 0xff0000ffu; });
    }

    std::string movie() const { return dir.file("movie.mp4"); }

    testing::TempDir dir;
};

// Near a colour, allowing for what 4:2:0 video does to pure red and blue.
::testing::AssertionResult near(const gfx::Color& actual, const gfx::Color& expected) {
    // The largest single-channel difference on the 0 to 1 scale must stay under 0.12.
    const double off = std::max({std::abs(actual.red - expected.red), std::abs(actual.green - expected.green),
                                 std::abs(actual.blue - expected.blue), std::abs(actual.alpha - expected.alpha)});
    if (off < 0.12) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "rgba(" << actual.red << ", " << actual.green << ", " << actual.blue
                                         << ", " << actual.alpha << ")";
}

TEST_F(PlayerLayerTest, DrawsThePlayersCurrentFrameLetterboxedInItsFrame) {
    auto player = Player::withURL(base::URL::fileURL(movie()));
    auto view = std::make_shared<ui::View>(gfx::Rect{0, 0, 100, 100});
    view->setBackgroundColor(gfx::Color::whiteColor());
    auto layer = PlayerLayer::create(player);
    layer->frame = view->bounds();
    view->layer().addSublayer(layer);

    // Scale 1 makes the sampled pixel coordinates the same as the 100 x 100 points.
    auto picture = ui::Renderer::render(*view, 1);
    EXPECT_TRUE(near(picture.colorAt(50, 50), gfx::Color::rgba(1, 0, 0))) << "the first frame before playing";
    // A 64 x 32 picture fitted to 100 wide is 50 high, centred from y 25 to 75, so y 10 and y 90
    // fall in white bands.
    EXPECT_TRUE(near(picture.colorAt(50, 10), gfx::Color::whiteColor())) << "a 2:1 picture leaves bands above";
    EXPECT_TRUE(near(picture.colorAt(50, 90), gfx::Color::whiteColor())) << "and below";
    EXPECT_TRUE(near(picture.colorAt(2, 50), gfx::Color::rgba(1, 0, 0))) << "and fills the width";

    player->play();
    // 1.5 s lies in the second second, pictures 10 to 19, which are blue.
    loop.advance(1.5);
    picture = ui::Renderer::render(*view, 1);
    EXPECT_TRUE(near(picture.colorAt(50, 50), gfx::Color::rgba(0, 0, 1))) << "the frame at 1.5 s";

    // Seeking alone, with no further advance, must already put the red first picture back.
    player->seek(MediaTime::make(0, 1));
    picture = ui::Renderer::render(*view, 1);
    EXPECT_TRUE(near(picture.colorAt(50, 50), gfx::Color::rgba(1, 0, 0))) << "back at the start";

    // A player on a missing file has no frame, so the view's white background shows through.
    layer->setPlayer(Player::withURL(base::URL::fileURL(dir.file("missing.mp4"))));
    picture = ui::Renderer::render(*view, 1);
    EXPECT_TRUE(near(picture.colorAt(50, 50), gfx::Color::whiteColor())) << "nothing to show";
}

TEST_F(PlayerLayerTest, ShowsEachMomentsPictureWhilePlayingAndHasTheWindowRedrawn) {
    // Picture i is a grey of its own, 12 levels from the next.
    const auto grey = [](int i) { return 20 + 12 * i; };
    writeMovie(dir.file("greys.mp4"), 20, [&](int i) {
        const auto level = static_cast<std::uint32_t>(grey(i));
        // The same level goes into the three low colour bytes over an opaque top byte.
        return 0xff000000u | level << 16 | level << 8 | level;
    });
    auto window = std::make_shared<ui::Window>(gfx::Rect{0, 0, 64, 32});
    window->makeKeyAndVisible();
    auto player = Player::withURL(base::URL::fileURL(dir.file("greys.mp4")));
    auto layer = PlayerLayer::create(player);
    layer->frame = window->bounds();
    window->layer().addSublayer(layer);
    int redraws = 0;
    auto token = base::NotificationCenter::defaultCenter().addObserver(
        ui::Window::kNeedsDisplayNotification, [&](const base::Notification&) { ++redraws; }, window);
    // One pass of the main loop runs before playing starts.
    base::RunLoop::main().runOnce();

    // The picture shown: the one whose grey is nearest.
    const auto shown = [&] {
        const double level = window->snapshot(1).colorAt(32, 16).green * 255;
        // The grey level is turned back into an index, for example 248 gives (248 - 20) / 12 = 19.
        // Rounding absorbs codec error of under 6 levels.
        return static_cast<int>(std::lround((level - 20) / 12));
    };
    player->play();
    double now = 0;
    for (double t : {0.05, 0.35, 0.45, 0.99, 1.25, 1.62, 1.95}) {
        const int before = redraws;
        // This is the number of tenth-second pictures crossed in this step; from 0.45 to 0.99 it
        // is floor(9.9) - floor(4.5) = 5.
        const int pictures = static_cast<int>(std::floor(t * 10) - std::floor(now * 10));
        loop.advance(t - now);
        now = t;
        // At 1.62 s the picture shown must be 16.
        EXPECT_EQ(shown(), static_cast<int>(std::floor(t * 10))) << "at " << t << " s";
        // Extra redraws are allowed; only fewer than one per new picture fails.
        EXPECT_GE(redraws - before, pictures) << "each new picture has the window redrawn, at " << t << " s";
    }
    player->pause();
    const int paused = redraws;
    // Paused at 1.95 s, a further second must bring no redraw request and must leave picture 19
    // showing.
    loop.advance(1);
    EXPECT_EQ(redraws, paused) << "a paused movie asks for nothing";
    EXPECT_EQ(shown(), 19);
}

}  // namespace
}  // namespace velk::media
