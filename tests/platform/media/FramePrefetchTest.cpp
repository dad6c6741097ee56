#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include <velk/media/internal/FramePrefetch.hpp>
#include <velk/media/internal/MediaBackend.hpp>

namespace velk::media::internal {
namespace {

// One-pixel pictures a second long, each holding its number; decoding picture 1 waits until the test lets it.
class GatedSource : public FrameSource {
public:
    const Picture* frameAt(double seconds) override {
        const int index = static_cast<int>(seconds);
        if (index == 1) {
            std::unique_lock lock(mutex_);
            waiting_ = true;
            changed_.notify_all();
            changed_.wait(lock, [this] { return open_; });
        }
        picture_ = Picture{1, 1, 4, {static_cast<std::uint8_t>(index), 0, 0, 255}, double(index), double(index + 1)};
        return &picture_;
    }

    void waitUntilWaiting() {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [this] { return waiting_; });
    }

    void open() {
        std::lock_guard lock(mutex_);
        open_ = true;
        changed_.notify_all();
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    bool waiting_ = false;
    bool open_ = false;
    Picture picture_;
};

int numberIn(const gfx::Image& image) {
    return image.isEmpty() ? -1 : image.bytes()[0];
}

// The asker passes every picture decoded ahead while the next one is still being decoded: the late picture must
// neither be lost nor read a queue that has meanwhile run empty.
TEST(FramePrefetchTest, APictureDecodedAheadArrivesAfterTheAskerPassedEveryReadyOne) {
    auto owned = std::make_unique<GatedSource>();
    GatedSource& source = *owned;
    FramePrefetch prefetch(std::move(owned));

    EXPECT_EQ(numberIn(prefetch.pictureAt(0.5)), 0);
    source.waitUntilWaiting();  // the prefetch thread is decoding picture 1
    std::thread opener([&] {
        // Give the asker time to drop picture 0 before picture 1 is done.
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        source.open();
    });
    EXPECT_EQ(numberIn(prefetch.pictureAt(1.5)), 1);
    opener.join();
    for (int second = 2; second < 8; ++second) {
        EXPECT_EQ(numberIn(prefetch.pictureAt(second + 0.5)), second);
    }
}

}  // namespace
}  // namespace velk::media::internal
