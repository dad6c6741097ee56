#pragma once
#include <cstddef>
#include <string>
#include <string_view>

namespace velk::gfx::detail {

// Drops the start and end tags that would nest elements deeper than a limit, and the tags that come once
// `maxMarkup` bytes of tags have been passed on, keeping all of the text. The HTML parser slows down with the
// square (or worse) of the nesting of unclosed elements, and laying the text out with the number of its styled
// runs, so server texts are cut down to what a person could read before either matters.
class HTMLNestingLimit {
public:
    static std::string apply(std::string_view html, std::size_t maxDepth,
                             std::size_t maxMarkup = std::string_view::npos);
};

}  // namespace velk::gfx::detail
