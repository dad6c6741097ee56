#pragma once

namespace velk::gfx {

// Weights on the usual 100...900 scale.
enum class FontWeight : int {
    ultraLight = 100,
    thin = 200,
    light = 300,
    regular = 400,
    medium = 500,
    semibold = 600,
    bold = 700,
    heavy = 800,
    black = 900,
};

}  // namespace velk::gfx
