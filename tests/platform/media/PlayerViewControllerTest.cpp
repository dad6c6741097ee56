/*
 * Checks PlayerViewController's minutes-and-seconds time text. With a two-second movie presented
 * over the whole window, it also checks that the play/pause title follows the player and returns
 * to Play at the end, that a tap then restarts from the start, and that Done dismisses the screen
 * and stops playback. The driver finds views by identifier, taps them and advances the fixture's
 * clock, so times are exact.
 */
#include <gtest/gtest.h>

#include <future>

#include "MediaSamples.hpp"
#include <velk/media/MovieWriter.hpp>
#include <velk/media/PlayerViewController.hpp>
#include <velk/ui/Button.hpp>
#include <velk/ui/Label.hpp>
#include <velk/ui/Window.hpp>
#include <velk/ui/testing/Driver.hpp>
#include "support/MainLoopFixture.hpp"
#include "support/TempDir.hpp"

namespace velk::media {
namespace {

TEST(PlayerTimeText, PositionAndLengthInMinutesAndSeconds) {
    // Seconds are cut, not rounded: 12.5 reads 0:12 and 65.9 reads 1:05.
    EXPECT_EQ(PlayerViewController::timeText(0, 12.5), "0:00 / 0:12");
    EXPECT_EQ(PlayerViewController::timeText(65.9, 600), "1:05 / 10:00");
    // A zero length is taken as not known yet, so only the position is shown.
    EXPECT_EQ(PlayerViewController::timeText(3, 0), "0:03");  // a length not known yet
}

// A two-second movie in a player presented full window.
class PlayerViewControllerTest : public testing::MainLoopFixture {
protected:
    void SetUp() override {
        auto writer = MovieWriter::create(dir.file("clip.mp4"), FileType::mp4);
        auto input = MovieWriterInput::makeVideo({.width = 64, .height = 48});
        writer->addInput(input);
        writer->startWriting();
        writer->startSession(MediaTime::zero());
        auto pool = PixelBufferPool::create(64, 48);
        // 20 pictures at tenths of a second give the 0:02 length shown.
        for (int i = 0; i < 20; ++i) {
            input->append(SampleBuffer::makeVideo(testing::makeFrame(*pool, i), MediaTime::make(i, 10)));
        }
        std::promise<void> done;
        writer->finishWriting([&] { done.set_value(); });
        done.get_future().wait();

        window->setRootViewController(root);
        window->makeKeyAndVisible();
        screen->setPlayer(Player::withURL(base::URL::fileURL(dir.file("clip.mp4"))));
        root->present(screen, false);
        // Letting the presentation finish first means the labels and buttons exist when the test
        // looks them up.
        driver.runUntilIdle();
    }

    std::string text(const char* identifier) const {
        // The cast is unchecked, so the identifier must name a Label; the one in title must name a
        // Button.
        return std::static_pointer_cast<ui::Label>(driver.findByIdentifier(identifier))->text();
    }
    std::string title(const char* identifier) const {
        return std::static_pointer_cast<ui::Button>(driver.findByIdentifier(identifier))->currentTitle();
    }

    testing::TempDir dir;
    std::shared_ptr<ui::Window> window = std::make_shared<ui::Window>(gfx::Rect{0, 0, 390, 844});
    std::shared_ptr<ui::ViewController> root = std::make_shared<ui::ViewController>();
    // The driver is declared after window, so window is already built when the driver takes it.
    ui::testing::Driver driver{window, loop.clock()};
    std::shared_ptr<PlayerViewController> screen = std::make_shared<PlayerViewController>();
};

TEST_F(PlayerViewControllerTest, PlayPauseFollowsThePlayerToTheEndAndDoneCloses) {
    EXPECT_EQ(text(PlayerViewController::kTimeIdentifier), "0:00 / 0:02");
    EXPECT_EQ(title(PlayerViewController::kPlayPauseIdentifier), "Play");
    ASSERT_TRUE(driver.tap(*driver.findByIdentifier(PlayerViewController::kPlayPauseIdentifier)));
    EXPECT_GT(screen->player()->rate(), 0);
    EXPECT_EQ(title(PlayerViewController::kPlayPauseIdentifier), "Pause");
    // At 1.2 s the cut-down position reads 0:01.
    driver.advance(1.2);
    EXPECT_EQ(text(PlayerViewController::kTimeIdentifier), "0:01 / 0:02");
    // 2.2 s in total passes the two-second end, and the title returns to Play.
    driver.advance(1);
    EXPECT_EQ(title(PlayerViewController::kPlayPauseIdentifier), "Play");  // at the end

    // Tapped at the end, play starts again from the start, so the position stays under 0.5 s.
    ASSERT_TRUE(driver.tap(*driver.findByIdentifier(PlayerViewController::kPlayPauseIdentifier)));  // from the start
    driver.runUntilIdle();
    EXPECT_LT(screen->player()->currentTime().seconds(), 0.5);
    ASSERT_TRUE(driver.tap(*driver.findByIdentifier(PlayerViewController::kDoneIdentifier)));
    // Advancing by the transition length lets the dismissal finish before the check.
    driver.advance(ui::ViewController::kTransitionDuration);
    EXPECT_EQ(root->presentedViewController(), nullptr);
    // Dismissing the screen has left its player stopped.
    EXPECT_EQ(screen->player()->rate(), 0);
}

}  // namespace
}  // namespace velk::media
