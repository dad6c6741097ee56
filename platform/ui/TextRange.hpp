#pragma once
#include <cstddef>

namespace velk::ui {

// A stretch of text counted in UTF-16 code units, as the phone's text APIs count it.
struct TextRange {
    std::size_t location = 0;
    std::size_t length = 0;

    std::size_t end() const { return location + length; }
    bool operator==(const TextRange&) const = default;
};

}  // namespace velk::ui
