#pragma once

namespace velk::gfx {

enum class TextAlignment {
    natural,  // left for left-to-right text
    left,
    center,
    right,
    justified,
};

}  // namespace velk::gfx
