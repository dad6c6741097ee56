#pragma once
#include <cstddef>
#include <string_view>

#include <velk/base/Export.hpp>
#include <velk/gfx/WritingDirection.hpp>

namespace velk::ui {

// The part of a long text that an input lays out and draws. Laying out text costs seconds a megabyte, so a
// long text is kept whole but shown in a window of bytes around the caret, cut at characters.
struct VELK_EXPORT TextExcerpt {
    std::size_t start = 0;  // bytes of the text
    std::size_t end = 0;

    // At most `limit` bytes around `caret` (a byte offset). The start moves in steps of a quarter of the limit, so
    // typing does not shift the lines shown on every key.
    static TextExcerpt around(std::string_view text, std::size_t caret, std::size_t limit);
    // `offset` of the text as an offset of the excerpt, held within it.
    std::size_t clamp(std::size_t offset) const;
    // The direction of the paragraph of `text` the excerpt starts in, from that paragraph's first strong character
    // before the excerpt: a piece laid out alone would take it from its own. Natural where the excerpt starts the
    // paragraph or nothing strong comes before it.
    gfx::WritingDirection direction(std::string_view text) const;
};

}  // namespace velk::ui
