#pragma once
#include <string_view>

namespace velk::gfx {

enum class WritingDirection {
    natural,  // from the text's own first strong character (a letter of a script with a direction)
    leftToRight,
    rightToLeft,
};

// The direction of the text's first strong character; natural where it has none (or the Unicode library is missing
// and it has no ASCII letter before other characters).
WritingDirection firstStrongDirection(std::string_view utf8);

}  // namespace velk::gfx
