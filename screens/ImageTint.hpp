#pragma once
#include <velk/gfx/Color.hpp>
#include <velk/gfx/Image.hpp>

namespace velk {

// The screens' tinted icons: every visible pixel takes the colour, transparency and scale stay; an image
// without a bitmap comes back unchanged.
gfx::Image tinted(const gfx::Image& image, const gfx::Color& with);

}  // namespace velk
