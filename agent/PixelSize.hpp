#pragma once
#include <optional>
#include <string_view>

namespace velk {

// A size text such as "8px": every "px" removed, the rest must be exactly a finite decimal number.
std::optional<double> pixelValue(std::string_view text);

}  // namespace velk
