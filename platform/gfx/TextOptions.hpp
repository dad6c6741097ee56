#pragma once
#include <velk/gfx/LineBreakMode.hpp>
#include <velk/gfx/TextAlignment.hpp>
#include <velk/gfx/WritingDirection.hpp>

namespace velk::gfx {

// How a text is laid out in a width: alignment, line limit (0 = none) and what happens at the limit.
// Truncating modes wrap by word and put an ellipsis on the last allowed line; the others cut after it.
struct TextOptions {
    TextAlignment alignment = TextAlignment::natural;
    int numberOfLines = 0;
    LineBreakMode lineBreakMode = LineBreakMode::byWordWrapping;
    // The first paragraph's direction, for text cut out of a longer paragraph; the others take theirs from their
    // own first strong character, as the first does when natural.
    WritingDirection direction = WritingDirection::natural;

    bool operator==(const TextOptions&) const = default;
};

}  // namespace velk::gfx
