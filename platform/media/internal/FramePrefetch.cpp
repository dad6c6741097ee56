/*
 * Keeps up to three decoded pictures ahead of the asking thread. pictureAt drops pictures that
 * have ended and serves the front one if it covers the time. Otherwise it decodes on the caller's
 * thread, restarts the queue and bumps the generation. The worker thread, woken after every
 * answer, decodes the picture at the time the last ready one ends. Both threads share the queue
 * under mutex_, while sourceMutex_ keeps their decodes from using the source at once.
 */
#include <velk/media/internal/FramePrefetch.hpp>

#include <cmath>
#include <cstddef>
#include <cstring>

#include <velk/media/internal/MediaBackend.hpp>

namespace velk::media::internal {

namespace {

// Pictures decoded ahead: enough to ride out a slow one, few enough to keep memory small for large movies.
constexpr std::size_t kAhead = 3;

}  // namespace

// thread_ is the last member declared, so every other member is built before run starts.
FramePrefetch::FramePrefetch(std::unique_ptr<FrameSource> source)
    : source_(std::move(source)), thread_([this] { run(); }) {}

FramePrefetch::~FramePrefetch() {
    {
        std::lock_guard lock(mutex_);
        // quit_ is set under the lock, so the worker cannot miss it between checking its predicate
        // and waiting.
        quit_ = true;
    }
    wake_.notify_one();
    thread_.join();
}

std::optional<FramePrefetch::Decoded> FramePrefetch::decode(double seconds) {
    std::lock_guard lock(sourceMutex_);
    const Picture* picture = source_->frameAt(seconds);
    if (!picture) return std::nullopt;
    // Copied row by row at 4 bytes a pixel, as the image's stride may differ from the picture's
    // bytesPerRow.
    Decoded decoded{picture->start, picture->end, gfx::Image(picture->width, picture->height)};
    std::uint8_t* rows = decoded.image.mutableBytes();
    for (int y = 0; y < picture->height; ++y) {
        std::memcpy(rows + static_cast<std::ptrdiff_t>(y) * decoded.image.stride(),
                    picture->pixels.data() + static_cast<std::ptrdiff_t>(y) * picture->bytesPerRow,
                    static_cast<std::size_t>(picture->width) * 4);
    }
    return decoded;
}

gfx::Image FramePrefetch::pictureAt(double seconds) {
    {
        std::lock_guard lock(mutex_);
        while (!ready_.empty() && ready_.front().end <= seconds) ready_.pop_front();
        // For example, with [1.00, 1.04) and [1.04, 1.08) ready, asking for 1.05 drops the first,
        // serves the second and wakes the worker to refill.
        if (!ready_.empty() && ready_.front().start <= seconds) {
            gfx::Image image = ready_.front().image;
            wake_.notify_one();
            return image;
        }
    }
    std::optional<Decoded> decoded = decode(seconds);
    {
        std::lock_guard lock(mutex_);
        ready_.clear();
        ++generation_;
        // A failed decode leaves the worker idle until a later call restarts the queue.
        exhausted_ = !decoded;
        if (decoded) ready_.push_back(*decoded);
    }
    wake_.notify_one();
    return decoded ? decoded->image : gfx::Image();
}

bool FramePrefetch::wantsMore() const {
    // The worker needs a last picture to follow, a finite end to ask for, and room below three. It
    // is only called with mutex_ held.
    return !exhausted_ && !ready_.empty() && ready_.size() < kAhead && std::isfinite(ready_.back().end);
}

void FramePrefetch::run() {
    std::unique_lock lock(mutex_);
    for (;;) {
        wake_.wait(lock, [this] { return quit_ || wantsMore(); });
        if (quit_) return;
        const double last = ready_.back().start;
        const double next = ready_.back().end;
        const std::uint64_t generation = generation_;
        lock.unlock();
        std::optional<Decoded> decoded = decode(next);
        lock.lock();
        // A result decoded for the old queue is discarded.
        if (generation != generation_) continue;  // the asker jumped elsewhere meanwhile
        // The asker may have shown and dropped every ready picture meanwhile; this one still follows them.
        if (decoded && decoded->start > last) {
            ready_.push_back(std::move(*decoded));
        } else {
            // A picture that starts no later than the last ready one means no progress, so
            // decoding ahead stops until the queue restarts.
            exhausted_ = true;
        }
    }
}

}  // namespace velk::media::internal
