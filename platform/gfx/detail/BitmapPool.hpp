#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

namespace velk::gfx::detail {

// Keeps a few large pixel buffers of freed images for the next ones: fresh memory costs a page fault
// per page, which dominates rendering full windows frame after frame. Thread-safe. Internal to gfx.
class BitmapPool {
public:
    // A buffer of exactly `size` bytes, zeroed when asked.
    static std::vector<std::uint8_t> take(std::size_t size, bool zeroed);
    static void give(std::vector<std::uint8_t>&& bytes);
    // Sees that `count` buffers of `size` bytes are kept, making the missing ones here with their pages touched.
    static void reserve(std::size_t size, std::size_t count);
};

}  // namespace velk::gfx::detail
