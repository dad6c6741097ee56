/*
 * Allocates a zeroed pixel block with rows padded to 64-byte multiples, and frees it on
 * destruction.
 */
#include <velk/media/PixelBuffer.hpp>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>

namespace velk::media {

namespace {

constexpr int kRowAlignment = 64;

int alignedRow(int width) {
    const int bytes = std::max(width, 1) * 4;
    // e.g. width 100 needs 400 bytes, rounded up to 448.
    return (bytes + kRowAlignment - 1) / kRowAlignment * kRowAlignment;
}

}  // namespace

PixelBuffer::PixelBuffer(int width, int height)
    : width_(std::max(width, 1)), height_(std::max(height, 1)), bytesPerRow_(alignedRow(width)) {
    const std::size_t size = static_cast<std::size_t>(bytesPerRow_) * height_;
    // aligned_alloc needs a size that is a multiple of the alignment, which padded rows guarantee.
    bytes_ = static_cast<std::uint8_t*>(std::aligned_alloc(kRowAlignment, size));
    if (!bytes_) throw std::bad_alloc();
    std::memset(bytes_, 0, size);
}

PixelBuffer::~PixelBuffer() {
    std::free(bytes_);
}

}  // namespace velk::media
