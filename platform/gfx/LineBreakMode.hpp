/*
 * Names how a line too long for its width wraps, clips or truncates.
 */
#pragma once

namespace velk::gfx {

enum class LineBreakMode {
    byWordWrapping,
    byCharWrapping,
    byClipping,
    byTruncatingHead,
    byTruncatingTail,
    byTruncatingMiddle,
};

}  // namespace velk::gfx
