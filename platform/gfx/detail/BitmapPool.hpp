#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

namespace velk::gfx::detail {

// Keeps a few large pixel buffers of freed images for the next ones: fresh memory costs a page fault
// per page, which dominates rendering full windows frame after frame. A buffer given back to be cleared is
// zeroed on a thread of the pool's own, so the next picture with transparent parts clears nothing itself. It keeps a
// few buffers and a bounded number of bytes from a reserve until the next release; before the first reserve, as
// after a release, one only: a window's next frame takes the buffer of the last but one.
// Thread-safe. Internal to gfx.
class BitmapPool {
public:
    struct Buffer {
        std::vector<std::uint8_t> bytes;
        std::size_t zeroed = 0;  // leading bytes known to be zero
    };

    // A buffer of exactly `size` bytes, all zeroed when asked.
    static Buffer take(std::size_t size, bool zeroed);
    // `clear`: its next user would clear it, so it is zeroed meanwhile.
    static void give(std::vector<std::uint8_t>&& bytes, bool clear);
    // Sees that `count` buffers of `size` bytes are kept, making the missing ones here with their pages touched;
    // buffers given back are kept from here on.
    static void reserve(std::size_t size, std::size_t count);
    // Lets every kept buffer but the newest go (one being cleared once its block is done) and hands freed memory back
    // to the system; until the next reserve, one buffer at most is kept.
    static void release();
    static std::size_t keptBytes();
};

}  // namespace velk::gfx::detail
