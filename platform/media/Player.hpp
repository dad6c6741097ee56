#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include <velk/base/Object.hpp>
#include <velk/base/URL.hpp>
#include <velk/media/MediaTime.hpp>
#include <velk/media/PlayerItem.hpp>

namespace velk::media {

class DisplayLink;

namespace internal {
class SoundPlayback;
}

// Plays one item on the main run loop's clock: the position moves with the clock at the player's rate,
// stops at the item's end and posts the item's played-to-end notification there. At the normal rate the
// item's sound goes to the default audio output (AudioOutput), decoded and written on a thread of the
// player's own; without an output the clock alone moves. While a movie plays, the main loop turns at
// each of its pictures, so windows showing it redraw. Main thread only.
class Player : public base::Object {
public:
    class TimeObserver;

    static std::shared_ptr<Player> create(std::shared_ptr<PlayerItem> item);
    static std::shared_ptr<Player> withURL(const base::URL& url);
    ~Player() override;

    std::string className() const override { return "Player"; }
    const std::shared_ptr<PlayerItem>& currentItem() const { return item_; }

    void play() { setRate(1); }
    void pause() { setRate(0); }
    // 0 while paused or after the end.
    float rate() const { return rate_; }
    void setRate(float rate);

    MediaTime currentTime() const;
    // Moves the position, kept within the item; the completion runs on the main queue.
    void seek(MediaTime time, std::function<void(bool finished)> completion = nullptr);

    // Calls `block` with the position on the main queue every `interval` of clock time while playing,
    // and after each seek. The player keeps the observer until removeTimeObserver().
    std::shared_ptr<TimeObserver> addPeriodicTimeObserver(MediaTime interval, std::function<void(MediaTime)> block);
    void removeTimeObserver(const std::shared_ptr<TimeObserver>& observer);

private:
    explicit Player(std::shared_ptr<PlayerItem> item);
    double position() const;
    bool isMoving() const;
    // Starts or stops the sound and the picture refreshes after a change of rate or position.
    void updatePlayback();
    void anchor();
    void scheduleEnd();
    void reachEnd();
    void notifyObservers();

    std::shared_ptr<PlayerItem> item_;
    float rate_ = 0;
    double anchorPosition_ = 0;
    double anchorClock_ = 0;
    std::uint64_t endTask_ = 0;
    std::vector<std::shared_ptr<TimeObserver>> observers_;
    std::unique_ptr<internal::SoundPlayback> sound_;  // items with sound
    std::shared_ptr<DisplayLink> refresh_;            // while a movie plays
};

}  // namespace velk::media
