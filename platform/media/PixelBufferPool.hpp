#pragma once
#include <memory>
#include <mutex>
#include <vector>

#include <velk/media/PixelBuffer.hpp>

namespace velk::media {

// Hands out pixel buffers of one size and takes them back when their last holder lets go,
// so a recording does not allocate a frame per refresh.
class PixelBufferPool : public std::enable_shared_from_this<PixelBufferPool> {
public:
    static std::shared_ptr<PixelBufferPool> create(int width, int height);

    // A recycled buffer (its old pixels still in it) or a new transparent one.
    std::shared_ptr<PixelBuffer> createPixelBuffer();

    int width() const { return width_; }
    int height() const { return height_; }

private:
    PixelBufferPool(int width, int height) : width_(width), height_(height) {}
    void recycle(PixelBuffer* buffer);

    int width_;
    int height_;
    std::mutex mutex_;
    std::vector<std::unique_ptr<PixelBuffer>> idle_;
};

}  // namespace velk::media
