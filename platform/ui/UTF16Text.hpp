#pragma once
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <velk/base/Export.hpp>
#include <velk/ui/TextRange.hpp>

namespace velk::ui {

// Our text is UTF-8; delegates and ranges speak UTF-16 units as on the phone. Every conversion between
// the two, and grapheme clusters (what a person sees as one character), are found here.
class VELK_EXPORT UTF16Text {
public:
    // UTF-16 units of the text (a character outside the basic plane counts two).
    static std::size_t length(std::string_view utf8);
    // The byte where a UTF-16 position falls; none past the end or between the two units of one character.
    static std::optional<std::size_t> byteOffset(std::string_view utf8, std::size_t units);
    // The bytes [first, second) that a UTF-16 range covers; none when it runs past the end or splits a character.
    static std::optional<std::pair<std::size_t, std::size_t>> byteRange(std::string_view utf8, TextRange range);
    // The text with the range replaced; none for a range byteRange() refuses.
    static std::optional<std::string> replacing(std::string_view utf8, TextRange range, std::string_view replacement);
    // User-perceived characters: a flag or a letter with a combining accent counts one.
    static std::size_t graphemeCount(std::string_view utf8);
    static std::vector<std::string> graphemes(std::string_view utf8);
    // The byte offsets between them, the start and the end included.
    static std::vector<std::size_t> graphemeBoundaries(std::string_view utf8);
    // The boundary before the byte offset (0 at the start) and the one after it (the size at the end), found from
    // the text around it: a key costs the same at any length of text.
    static std::size_t graphemeStartBefore(std::string_view utf8, std::size_t byte);
    static std::size_t graphemeEndAfter(std::string_view utf8, std::size_t byte);
    // The bytes of the first `count` graphemes; all of the text when it has fewer.
    static std::size_t graphemePrefix(std::string_view utf8, std::size_t count);
};

}  // namespace velk::ui
