/*
 * Tests player items and players against a three-second, 64 x 48 movie that each test writes. An
 * item reports readiness, duration and size, or a failed status with an error for unreadable
 * sources. The player's position follows the fixture loop's advance steps through play and pause.
 * It stops at the end with a notification for its own item only, and it clamps seeks to the
 * movie's span. Periodic observers report on the main thread, and an item that cannot play stays
 * at zero and never ends.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <future>

#include "MediaSamples.hpp"
#include <velk/base/FileManager.hpp>
#include <velk/base/NotificationCenter.hpp>
#include <velk/base/RunLoop.hpp>
#include <velk/media/MovieWriter.hpp>
#include <velk/media/Player.hpp>
#include "support/MainLoopFixture.hpp"
#include "support/TempDir.hpp"

namespace velk::media {
namespace {

class PlayerTest : public testing::MainLoopFixture {
protected:
    PlayerTest() {
        // A three-second movie, 64 x 48 pixels.
        auto writer = MovieWriter::create(movie(), FileType::mp4);
        auto input = MovieWriterInput::makeVideo({.width = 64, .height = 48});
        writer->addInput(input);
        writer->startWriting();
        writer->startSession(MediaTime::zero());
        auto pool = PixelBufferPool::create(64, 48);
        // 30 pictures at tenths of a second give the 3.0 s duration checked below.
        for (int i = 0; i < 30; ++i) {
            input->append(SampleBuffer::makeVideo(testing::makeFrame(*pool, i), MediaTime::make(i, 10)));
        }
        std::promise<void> done;
        writer->finishWriting([&] { done.set_value(); });
        done.get_future().wait();
    }

    std::string movie() const { return dir.file("movie.mp4"); }

    testing::TempDir dir;
};

TEST_F(PlayerTest, ItemsKnowTheirLengthOrSayWhyTheyCannotPlay) {
    auto item = PlayerItem::withURL(base::URL::fileURL(movie()));
    EXPECT_EQ(item->status(), PlayerItem::Status::readyToPlay);
    EXPECT_NEAR(item->duration().seconds(), 3.0, 1e-3);
    EXPECT_EQ(item->width(), 64);
    EXPECT_EQ(item->height(), 48);

    ASSERT_TRUE(base::FileManager::defaultManager().write(dir.file("notes.txt"), "not a movie"));
    // The cases are text that is not a movie, a missing file and an https address, and each must
    // fail with a non-empty error description.
    for (const auto& url : {base::URL::fileURL(dir.file("notes.txt")), base::URL::fileURL(dir.file("missing.mp4")),
                            *base::URL::parse("https://example.com/movie.mp4")}) {
        auto broken = PlayerItem::withURL(url);
        EXPECT_EQ(broken->status(), PlayerItem::Status::failed) << url.absoluteString();
        // A failed item's duration must be infinite or NaN, not a number of seconds.
        EXPECT_FALSE(std::isfinite(broken->duration().seconds())) << url.absoluteString();
        ASSERT_TRUE(broken->error());
        EXPECT_FALSE(broken->error()->description.empty());
    }
}

TEST_F(PlayerTest, PlaysOnTheClockAndStopsAtTheEndTellingObserversOfItsItem) {
    auto player = Player::withURL(base::URL::fileURL(movie()));
    // The other player reads the same file but has its own item, and the observer filters on this
    // player's item, so its end is not counted.
    auto other = Player::withURL(base::URL::fileURL(movie()));
    int ends = 0;
    auto token = base::NotificationCenter::defaultCenter().addObserver(
        PlayerItem::kDidPlayToEndTimeNotification, [&](const base::Notification&) { ++ends; }, player->currentItem());
    EXPECT_EQ(player->currentTime().seconds(), 0);
    EXPECT_EQ(player->rate(), 0);

    player->play();
    other->play();
    loop.advance(1);
    EXPECT_NEAR(player->currentTime().seconds(), 1.0, 1e-3);
    player->pause();
    loop.advance(1);
    EXPECT_NEAR(player->currentTime().seconds(), 1.0, 1e-3) << "paused";
    EXPECT_EQ(ends, 0) << "the other player's end is not this item's";

    player->play();
    // From 1.0 s, 2.5 s more would reach 3.5 s, but the player stops at 3.0 s with rate 0 and
    // posts one end.
    loop.advance(2.5);
    EXPECT_EQ(ends, 1);
    EXPECT_EQ(player->rate(), 0);
    EXPECT_NEAR(player->currentTime().seconds(), 3.0, 1e-3);

    // After a rewind to zero, playing runs to the end again and posts a second notification.
    player->seek(MediaTime::zero());
    player->play();
    loop.advance(3);
    EXPECT_EQ(ends, 2) << "rewound, it plays to the end again";
}

TEST_F(PlayerTest, PeriodicObserverReportsOnTheMainQueueWhilePlayingAndAfterSeeks) {
    auto player = Player::withURL(base::URL::fileURL(movie()));
    std::vector<double> reported;
    // With a one-second interval, two seconds of playing report exactly 1 and 2, and nothing is
    // reported while paused.
    player->addPeriodicTimeObserver(MediaTime::make(1, 1), [&](MediaTime time) {
        EXPECT_TRUE(base::RunLoop::main().isMainThread());
        reported.push_back(time.seconds());
    });
    loop.advance(2);
    EXPECT_TRUE(reported.empty()) << "nothing moves while paused";

    player->play();
    loop.advance(2);
    EXPECT_EQ(reported, (std::vector<double>{1, 2}));

    player->pause();
    reported.clear();
    bool sought = false;
    // Seeking to 7 s clamps to the 3 s end. The observer reports that new time once, and the
    // completion runs only when the main loop does.
    player->seek(MediaTime::make(7, 1), [&](bool finished) { sought = finished; });
    EXPECT_FALSE(sought) << "the completion runs later, on the main queue";
    base::RunLoop::main().runUntilIdle();
    EXPECT_TRUE(sought);
    EXPECT_EQ(reported, (std::vector<double>{3})) << "a seek past the end stops at the end";
    // A negative seek clamps to 0, and currentTime reads it at once without running the loop.
    player->seek(MediaTime::make(-2, 1));
    EXPECT_EQ(player->currentTime().seconds(), 0);
}

TEST_F(PlayerTest, AnUnplayableItemNeitherMovesNorEnds) {
    auto player = Player::withURL(base::URL::fileURL(dir.file("missing.mp4")));
    int ends = 0;
    auto token = base::NotificationCenter::defaultCenter().addObserver(
        PlayerItem::kDidPlayToEndTimeNotification, [&](const base::Notification&) { ++ends; });
    player->play();
    loop.advance(5);
    EXPECT_EQ(player->currentTime().seconds(), 0);
    EXPECT_EQ(ends, 0);
}

}  // namespace
}  // namespace velk::media
