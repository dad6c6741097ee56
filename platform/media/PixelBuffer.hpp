#pragma once
#include <atomic>
#include <cstdint>
#include <memory>

namespace velk::media {

// A frame of 32-bit pixels in memory order B, G, R, A, premultiplied by alpha: cairo's ARGB32 on a
// little-endian machine, so a canvas can draw straight into it. Rows are bytesPerRow() apart.
class PixelBuffer {
public:
    // Transparent; rows padded to 64 bytes for the colour converters.
    PixelBuffer(int width, int height);
    ~PixelBuffer();
    PixelBuffer(const PixelBuffer&) = delete;
    PixelBuffer& operator=(const PixelBuffer&) = delete;

    int width() const { return width_; }
    int height() const { return height_; }
    int bytesPerRow() const { return bytesPerRow_; }
    std::uint8_t* baseAddress() { return bytes_; }
    const std::uint8_t* baseAddress() const { return bytes_; }

    // Brackets CPU access (drawing, appending); nested locks count.
    void lockBaseAddress() { ++locks_; }
    void unlockBaseAddress() { --locks_; }
    bool isLocked() const { return locks_ > 0; }

private:
    int width_;
    int height_;
    int bytesPerRow_;
    std::uint8_t* bytes_;
    std::atomic<int> locks_{0};
};

}  // namespace velk::media
