#pragma once
#include <cstdint>

#include <velk/gfx/Image.hpp>

namespace velk::testing {

// An image of one premultiplied ARGB word in every pixel.
inline gfx::Image solidImage(int width, int height, std::uint32_t word) {
    gfx::Image image(width, height);
    auto* words = reinterpret_cast<std::uint32_t*>(image.mutableBytes());
    for (int i = 0; i < width * height; ++i) words[i] = word;
    return image;
}

}  // namespace velk::testing
