/*
 * Plays one item by computing its position on demand from an anchor (a position and the clock time
 * it was taken) plus elapsed main-loop clock time multiplied by the rate, kept within the item's
 * length. Every rate change or seek re-anchors, replaces the single pending end task and then
 * starts or stops the sound and picture refreshes to match. The end task pins the position at the
 * end, sets the rate to 0 and posts the played-to-end notification. Periodic observers are
 * repeating timers that reach the player and their own block only through weak pointers.
 */
#include <velk/media/Player.hpp>

#include <algorithm>
#include <cmath>

#include <velk/base/NotificationCenter.hpp>
#include <velk/base/RunLoop.hpp>
#include <velk/base/Timer.hpp>
#include <velk/media/DisplayLink.hpp>
#include <velk/media/internal/SoundPlayback.hpp>

namespace velk::media {

// Pairs a block with its repeating timer; the timer holds the observer only weakly, so
// `observers_` and the caller's pointer are what keep it alive.
class Player::TimeObserver {
public:
    std::function<void(MediaTime)> block;
    std::shared_ptr<base::Timer> timer;
};

namespace {

// Every anchor and end delay is measured on this one clock, so position() and the end task agree
// on how far playback has gone.
double now() {
    return base::RunLoop::main().clock().now();
}

// Refreshes per second for a movie that does not say its own rate.
constexpr double kDefaultFramesPerSecond = 30;

}  // namespace

std::shared_ptr<Player> Player::create(std::shared_ptr<PlayerItem> item) {
    // Built with `new` because the constructor is private; the later shared_from_this() calls rely
    // on the player being owned by a shared_ptr.
    return std::shared_ptr<Player>(new Player(std::move(item)));
}

std::shared_ptr<Player> Player::withURL(const base::URL& url) {
    return create(PlayerItem::withURL(url));
}

Player::Player(std::shared_ptr<PlayerItem> item) : item_(std::move(item)) {
    // Sound playback exists only for a ready item with a sound track, and asks for at most two
    // channels (a 6-channel file gets 2).
    if (item_ && item_->status() == PlayerItem::Status::readyToPlay && item_->sampleRate() > 0) {
        sound_ = std::make_unique<internal::SoundPlayback>(item_->url().path(), item_->sampleRate(),
                                                           std::min(item_->channels(), 2));
    }
}

Player::~Player() {
    if (endTask_) base::RunLoop::main().cancel(endTask_);
    // Observers can outlive the player through their callers' pointers, so their timers are
    // stopped here.
    for (const auto& observer : observers_) observer->timer->invalidate();
    if (refresh_) refresh_->invalidate();
}

double Player::position() const {
    if (!item_ || item_->status() != PlayerItem::Status::readyToPlay) return 0;
    // Example: anchored at 10 s at clock 100, rate 2, clock now 102.5 gives 15; with a 12 s item
    // that is clamped to 12. An indefinite length only keeps it at or above 0.
    const double moved = anchorPosition_ + (now() - anchorClock_) * rate_;
    const double end = item_->duration().seconds();
    return std::isfinite(end) ? std::clamp(moved, 0.0, end) : std::max(moved, 0.0);
}

MediaTime Player::currentTime() const {
    // Millisecond timescale.
    return MediaTime::withSeconds(position(), 1000);
}

void Player::anchor() {
    // Must run before `rate_` changes, so time already played is counted at the old rate;
    // otherwise the new rate would apply back to the last anchor.
    anchorPosition_ = position();
    anchorClock_ = now();
}

void Player::setRate(float rate) {
    anchor();
    const bool changed = rate != rate_;
    rate_ = rate;
    scheduleEnd();
    if (changed) updatePlayback();
}

bool Player::isMoving() const {
    // False once a finite end is reached, even with a positive rate, for instance after seeking to
    // the end while playing.
    if (rate_ <= 0 || !item_ || item_->status() != PlayerItem::Status::readyToPlay) return false;
    const double end = item_->duration().seconds();
    return !std::isfinite(end) || position() < end;
}

void Player::updatePlayback() {
    const bool moving = isMoving();
    if (sound_) {
        // Sound plays only at exactly rate 1; other rates move the clock silently. play() starts
        // from the current position, which makes a seek resync the sound.
        if (moving && rate_ == 1) {
            sound_->play(position());
        } else {
            sound_->stop();
        }
    }
    // Only items with a picture get refreshes; an existing link is kept, so a seek while playing
    // does not recreate it.
    if (moving && item_->width() > 0) {
        if (!refresh_) {
            const double rate = item_->framesPerSecond() > 0 ? item_->framesPerSecond() : kDefaultFramesPerSecond;
            // Each refresh is a turn of the main loop, after which windows showing the movie draw its next picture.
            refresh_ = DisplayLink::create([](DisplayLink&) {}, rate);
            refresh_->start();
        }
    } else if (refresh_) {
        refresh_->invalidate();
        refresh_.reset();
    }
}

void Player::seek(MediaTime time, std::function<void(bool finished)> completion) {
    const double end = item_ ? item_->duration().seconds() : 0;
    // A non-numeric or negative time seeks to 0; a time past a finite end lands on the end (95 s
    // on an 80 s item gives 80). The rate is left as it was.
    const double target = std::max(time.isNumeric() ? time.seconds() : 0.0, 0.0);
    anchorPosition_ = std::isfinite(end) ? std::min(target, end) : target;
    anchorClock_ = now();
    scheduleEnd();
    updatePlayback();
    // Observers hear the seek even while paused, when their timers skip the block.
    notifyObservers();
    // Always reports finished, and only after seek() has returned.
    if (completion) base::RunLoop::main().async([completion] { completion(true); });
}

void Player::scheduleEnd() {
    auto& loop = base::RunLoop::main();
    // Only one end task is ever pending; the old one is cancelled before a new delay is worked
    // out.
    if (endTask_) loop.cancel(endTask_);
    endTask_ = 0;
    const double end = item_ ? item_->duration().seconds() : 0;
    if (rate_ <= 0 || !std::isfinite(end) || item_->status() != PlayerItem::Status::readyToPlay) return;
    // Clock time left at this rate: end 80, position 20, rate 2 gives 30 s.
    const double remaining = (end - position()) / rate_;
    // The task holds the player weakly, so a pending end does not keep it alive.
    std::weak_ptr<Player> weak = std::static_pointer_cast<Player>(shared_from_this());
    endTask_ = loop.asyncAfter(std::max(remaining, 0.0), [weak] {
        if (auto player = weak.lock()) player->reachEnd();
    });
}

void Player::reachEnd() {
    endTask_ = 0;
    // Pinning the anchor at the end with rate 0 keeps position() still from here on, and observer
    // timers stop calling their blocks.
    anchorPosition_ = item_->duration().seconds();
    anchorClock_ = now();
    rate_ = 0;
    // The sound plays out to its own end; only the refreshes stop.
    if (refresh_) {
        refresh_->invalidate();
        refresh_.reset();
    }
    base::NotificationCenter::defaultCenter().post(PlayerItem::kDidPlayToEndTimeNotification, item_);
}

std::shared_ptr<Player::TimeObserver> Player::addPeriodicTimeObserver(MediaTime interval,
                                                                      std::function<void(MediaTime)> block) {
    auto observer = std::make_shared<TimeObserver>();
    observer->block = std::move(block);
    std::weak_ptr<Player> weak = std::static_pointer_cast<Player>(shared_from_this());
    std::weak_ptr<TimeObserver> weakObserver = observer;
    // A zero, negative or non-numeric interval falls back to one second.
    const double seconds = interval.isNumeric() && interval.seconds() > 0 ? interval.seconds() : 1.0;
    observer->timer = base::Timer::scheduled(seconds, true, [weak, weakObserver](base::Timer&) {
        auto player = weak.lock();
        auto observer = weakObserver.lock();
        // The timer keeps firing while paused; the block is just skipped while the rate is 0.
        if (player && observer && player->rate_ != 0) observer->block(player->currentTime());
    });
    observers_.push_back(observer);
    return observer;
}

void Player::removeTimeObserver(const std::shared_ptr<TimeObserver>& observer) {
    // Matched by pointer identity; an observer this player does not hold is ignored.
    auto found = std::find(observers_.begin(), observers_.end(), observer);
    if (found == observers_.end()) return;
    (*found)->timer->invalidate();
    observers_.erase(found);
}

void Player::notifyObservers() {
    // Taken once, so every observer receives the same seek position even though each block runs
    // later.
    const MediaTime time = currentTime();
    for (const auto& observer : observers_) {
        base::RunLoop::main().async([weak = std::weak_ptr<TimeObserver>(observer), time] {
            // An observer removed before its queued call runs is skipped.
            if (auto alive = weak.lock()) alive->block(time);
        });
    }
}

}  // namespace velk::media
