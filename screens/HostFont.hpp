#pragma once
#include <optional>
#include <string_view>

#include <velk/gfx/Font.hpp>

namespace velk {

// The host's font family's face with this suffix ("-Medium") at `size`; none when the host gave no family or
// the face does not exist, so the view keeps the font it has.
std::optional<gfx::Font> hostFont(std::string_view suffix, double size);

}  // namespace velk
