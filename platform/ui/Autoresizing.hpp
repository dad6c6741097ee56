#pragma once
#include <velk/gfx/Geometry.hpp>

namespace velk::ui {

// Where a frame with the autoresizing mask goes when its superview's size changes from `from` to `to`.
gfx::Rect autoresizedFrame(const gfx::Rect& frame, unsigned mask, gfx::Size from, gfx::Size to);

}  // namespace velk::ui
