#pragma once
#include <optional>
#include <string>
#include <string_view>

#include <velk/gfx/AttributedString.hpp>

namespace velk {

// The server's HTML texts as attributed text; none (after a console line) for text that is not UTF-8.
std::optional<gfx::AttributedString> htmlToAttributedString(std::string_view html);
// Every "<...>" with at least one character inside removed; entities are left as they are.
std::string stripHTMLTags(std::string_view text);

}  // namespace velk
