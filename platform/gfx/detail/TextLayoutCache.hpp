#pragma once
#include <memory>

#include <velk/gfx/AttributedString.hpp>
#include <velk/gfx/TextOptions.hpp>
#include <velk/gfx/detail/TextLayout.hpp>

namespace velk::gfx::detail {

// Text laid out once for every measure and draw of the same text in the same box, so that a frame drawn
// again shapes nothing: shaping costs many times the drawing of the glyphs. Each thread keeps its own (pango
// layouts belong to one thread), the least recently used going beyond a count, all of them after fonts are
// registered. Internal to gfx.
class TextLayoutCache {
public:
    static constexpr std::size_t kKept = 512;

    // A layout of the text as TextLayout makes it: width <= 0, no wrapping; height <= 0, no height limit;
    // colours multiplied by `alpha`.
    static std::shared_ptr<const TextLayout> layout(const AttributedString& text, double width, double height,
                                                    const TextOptions& options, double alpha = 1);
};

}  // namespace velk::gfx::detail
