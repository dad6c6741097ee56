#pragma once
#include <cstdint>
#include <functional>
#include <memory>

namespace velk::media {

// Calls its handler on the main run loop once per display refresh, at refresh times on the loop's clock
// (whole multiples of the refresh period), so frame times never drift. A refresh missed while the loop
// was busy is skipped, not made up.
class DisplayLink : public std::enable_shared_from_this<DisplayLink> {
public:
    using Handler = std::function<void(DisplayLink& link)>;

    static std::shared_ptr<DisplayLink> create(Handler handler, double framesPerSecond = 60);

    // The loop holds a started link until invalidate().
    void start();
    void invalidate();
    bool isValid() const { return valid_; }
    // A paused link skips refreshes.
    void setPaused(bool paused) { paused_ = paused; }
    bool isPaused() const { return paused_; }

    // The refresh being handled now, and the one after it, in the clock's seconds.
    double timestamp() const { return timestamp_; }
    double targetTimestamp() const { return timestamp_ + duration(); }
    // Seconds between refreshes.
    double duration() const { return 1 / framesPerSecond_; }

private:
    DisplayLink(Handler handler, double framesPerSecond)
        : handler_(std::move(handler)), framesPerSecond_(framesPerSecond) {}
    void scheduleNext();
    void fire(double refresh);

    Handler handler_;
    double framesPerSecond_;
    bool valid_ = true;
    bool started_ = false;
    bool paused_ = false;
    double timestamp_ = 0;
    std::uint64_t pending_ = 0;  // the loop's next call, which holds the link
};

}  // namespace velk::media
