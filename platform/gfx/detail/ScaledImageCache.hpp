#pragma once
#include <cstddef>
#include <cstdint>
#include <optional>

#include <velk/gfx/Image.hpp>

namespace velk::gfx::detail {

// Images scaled once to the pixel size they are drawn at, so that drawing one again only copies pixels:
// resampling with a good filter costs many times the copy. The least recently used copies go beyond a
// memory budget, and a source's copies go with its pixels (freed or written). Thread-safe. Internal to gfx.
class ScaledImageCache {
public:
    // Copies larger than this are not kept (the draw resamples instead).
    static constexpr std::size_t kLargestCopy = 8u << 20;
    static constexpr std::size_t kBudget = 32u << 20;

    // `image` resampled to exactly width x height pixels, kept for the next draw; none when too large to keep.
    static std::optional<Image> scaled(const Image& image, int width, int height);
    // Forgets the copies made from the pixels at `source`.
    static void drop(const std::uint8_t* source);
    // The bytes the kept copies hold.
    static std::size_t bytesHeld();
};

}  // namespace velk::gfx::detail
