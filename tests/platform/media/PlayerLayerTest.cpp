#include <gtest/gtest.h>

#include <cstring>
#include <future>

#include <velk/media/MovieWriter.hpp>
#include <velk/media/PixelBufferPool.hpp>
#include <velk/media/PlayerLayer.hpp>
#include "support/MainLoopFixture.hpp"
#include "support/TempDir.hpp"
#include <velk/ui/Renderer.hpp>
#include <velk/ui/View.hpp>

namespace velk::media {
namespace {

class PlayerLayerTest : public testing::MainLoopFixture {
protected:
    PlayerLayerTest() {
        // Two seconds of a 64 x 32 picture: red for the first second, blue for the second.
        auto writer = MovieWriter::create(movie(), FileType::mp4);
        auto input = MovieWriterInput::makeVideo({.width = 64, .height = 32});
        writer->addInput(input);
        writer->startWriting();
        writer->startSession(MediaTime::zero());
        auto pool = PixelBufferPool::create(64, 32);
        for (int i = 0; i < 20; ++i) {
            auto frame = pool->createPixelBuffer();
            const std::uint32_t color = i < 10 ? 0xffff0000u : 0xff0000ffu;
            for (int y = 0; y < 32; ++y) {
                auto* row = reinterpret_cast<std::uint32_t*>(frame->baseAddress() + y * frame->bytesPerRow());
                std::fill(row, row + 64, color);
            }
            input->append(SampleBuffer::makeVideo(frame, MediaTime::make(i, 10)));
        }
        std::promise<void> done;
        writer->finishWriting([&] { done.set_value(); });
        done.get_future().wait();
    }

    std::string movie() const { return dir.file("movie.mp4"); }

    testing::TempDir dir;
};

// Near a colour, allowing for what 4:2:0 video does to pure red and blue.
::testing::AssertionResult near(const gfx::Color& actual, const gfx::Color& expected) {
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

    auto picture = ui::Renderer::render(*view, 1);
    EXPECT_TRUE(near(picture.colorAt(50, 50), gfx::Color::rgba(1, 0, 0))) << "the first frame before playing";
    EXPECT_TRUE(near(picture.colorAt(50, 10), gfx::Color::whiteColor())) << "a 2:1 picture leaves bands above";
    EXPECT_TRUE(near(picture.colorAt(50, 90), gfx::Color::whiteColor())) << "and below";
    EXPECT_TRUE(near(picture.colorAt(2, 50), gfx::Color::rgba(1, 0, 0))) << "and fills the width";

    player->play();
    loop.advance(1.5);
    picture = ui::Renderer::render(*view, 1);
    EXPECT_TRUE(near(picture.colorAt(50, 50), gfx::Color::rgba(0, 0, 1))) << "the frame at 1.5 s";

    player->seek(MediaTime::make(0, 1));
    picture = ui::Renderer::render(*view, 1);
    EXPECT_TRUE(near(picture.colorAt(50, 50), gfx::Color::rgba(1, 0, 0))) << "back at the start";

    layer->setPlayer(Player::withURL(base::URL::fileURL(dir.file("missing.mp4"))));
    picture = ui::Renderer::render(*view, 1);
    EXPECT_TRUE(near(picture.colorAt(50, 50), gfx::Color::whiteColor())) << "nothing to show";
}

}  // namespace
}  // namespace velk::media
