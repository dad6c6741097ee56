#pragma once

namespace velk::gfx {

enum class WritingDirection {
    natural,  // from the text's own first strong character (a letter of a script with a direction)
    leftToRight,
    rightToLeft,
};

}  // namespace velk::gfx
