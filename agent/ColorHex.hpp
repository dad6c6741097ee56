#pragma once
#include <string_view>

#include <velk/gfx/Color.hpp>

namespace velk {

// The configuration's colour texts: "#RRGGBB" or "RRGGBB", case and surrounding space ignored.
// Anything but six characters after one optional "#" gives grey; non-hex digits end the scan.
gfx::Color colorFromHex(std::string_view text);

}  // namespace velk
