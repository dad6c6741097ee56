#pragma once
#include <cstddef>
#include <string>
#include <string_view>

namespace velk::gfx::detail {

// Drops the start and end tags that would nest elements deeper than a limit, keeping all of the text.
// The HTML parser slows down with the square (or worse) of the nesting of unclosed elements, so server
// texts are cut down to a depth a person could read before they reach it.
class HTMLNestingLimit {
public:
    static std::string apply(std::string_view html, std::size_t maxDepth);
};

}  // namespace velk::gfx::detail
