#pragma once
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

#include <velk/gfx/Image.hpp>

namespace velk::media::internal {

class FrameSource;

// Decodes a movie's pictures on a thread of its own, a few ahead of the last one asked for, so that while a
// movie plays its next picture is ready when the display asks. A picture that is not ready (the first one, or
// after a jump) is decoded at once on the asking thread.
class FramePrefetch {
public:
    explicit FramePrefetch(std::unique_ptr<FrameSource> source);
    ~FramePrefetch();
    FramePrefetch(const FramePrefetch&) = delete;
    FramePrefetch& operator=(const FramePrefetch&) = delete;

    // The picture on screen at `seconds`; empty when the movie has none to show there.
    gfx::Image pictureAt(double seconds);

private:
    struct Decoded {
        double start = 0;
        double end = 0;
        gfx::Image image;
    };

    // Decodes the picture on screen at `seconds`; none when the movie cannot show one.
    std::optional<Decoded> decode(double seconds);
    bool wantsMore() const;
    void run();

    std::mutex sourceMutex_;
    std::unique_ptr<FrameSource> source_;

    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<Decoded> ready_;     // in order, the first one on screen now
    std::uint64_t generation_ = 0;  // changes when ready_ starts again somewhere else
    bool exhausted_ = false;        // nothing more to decode after ready_
    bool quit_ = false;
    std::thread thread_;
};

}  // namespace velk::media::internal
