/*
 * Parses a size text by removing every "px", dropping one leading "+", and requiring
 * std::from_chars to consume the rest as a finite double: "+8px" gives 8, while "px", "8 px" and
 * "nan" give nullopt.
 */
#include <velk/agent/PixelSize.hpp>

#include <charconv>
#include <cmath>
#include <string>

#include <velk/base/Text.hpp>

namespace velk {

std::optional<double> pixelValue(std::string_view text) {
    const std::string number = base::replaceAll(std::string(text), "px", "");
    std::string_view digits = number;
    // from_chars takes no "+" sign; a second sign after it stays an error.
    if (!digits.empty() && digits.front() == '+' && digits.size() > 1 && digits[1] != '-') {
        digits.remove_prefix(1);
    }
    double value = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    if (digits.empty() || error != std::errc() || end != digits.data() + digits.size() || !std::isfinite(value)) {
        return std::nullopt;
    }
    return value;
}

}  // namespace velk
