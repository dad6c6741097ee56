/*
 * Lends pixel buffers as shared pointers whose deleter returns them to the pool's idle list
 * instead of freeing them, keeping at most eight idle. The deleter holds only a weak pointer, so a
 * buffer that outlives its pool is deleted outright.
 */
#include <velk/media/PixelBufferPool.hpp>

namespace velk::media {

namespace {

// Enough for a frame being drawn, a few waiting to be encoded and one being encoded.
constexpr std::size_t kMaxIdleBuffers = 8;

}  // namespace

std::shared_ptr<PixelBufferPool> PixelBufferPool::create(int width, int height) {
    return std::shared_ptr<PixelBufferPool>(new PixelBufferPool(width, height));
}

std::shared_ptr<PixelBuffer> PixelBufferPool::createPixelBuffer() {
    std::unique_ptr<PixelBuffer> buffer;
    {
        std::lock_guard lock(mutex_);
        if (!idle_.empty()) {
            buffer = std::move(idle_.back());
            idle_.pop_back();
        }
    }
    if (!buffer) buffer = std::make_unique<PixelBuffer>(width_, height_);
    std::weak_ptr<PixelBufferPool> pool = weak_from_this();
    return std::shared_ptr<PixelBuffer>(buffer.release(), [pool](PixelBuffer* released) {
        if (auto owner = pool.lock()) {
            owner->recycle(released);
        } else {
            delete released;
        }
    });
}

void PixelBufferPool::recycle(PixelBuffer* buffer) {
    std::unique_ptr<PixelBuffer> owned(buffer);
    while (owned->isLocked()) owned->unlockBaseAddress();
    std::lock_guard lock(mutex_);
    // Past the idle limit, the buffer is freed when owned goes out of scope.
    if (idle_.size() < kMaxIdleBuffers) idle_.push_back(std::move(owned));
}

}  // namespace velk::media
