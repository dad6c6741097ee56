#pragma once
#include <velk/gfx/Geometry.hpp>

namespace velk::gfx {

// How content of one size is placed in a rectangle.
enum class ContentMode {
    scaleToFill,
    scaleAspectFit,
    scaleAspectFill,
    redraw,  // drawn like scaleToFill
    center,
    top,
    bottom,
    left,
    right,
    topLeft,
    topRight,
    bottomLeft,
    bottomRight,
};

// Where content of `contentSize` lands inside `bounds` for a mode (may overflow bounds; clip to them).
Rect placeContent(ContentMode mode, Size contentSize, const Rect& bounds);

}  // namespace velk::gfx
