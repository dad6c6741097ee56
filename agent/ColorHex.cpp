/*
 * Turns the configuration's colour texts into opaque colours, and gives grey for any text that is
 * not six characters after trimming and one optional '#'.
 */
#include <velk/agent/ColorHex.hpp>

#include <string>

#include <velk/base/Text.hpp>
#include <velk/base/UTF8.hpp>

namespace velk {

gfx::Color colorFromHex(std::string_view text) {
    std::string hex = base::toUpper(base::trim(text));
    if (base::startsWith(hex, "#")) {
        hex.erase(0, 1);
    }
    // Characters, not bytes: six multi-byte characters are still six.
    if (base::UTF8::characters(hex).size() != 6) {
        return gfx::Color::gray();
    }
    // A failed scan gives 0, which is black. For example, FF8000 gives 0xFF8000: red 255/255 =
    // 1.0, green 128/255 ≈ 0.502, blue 0.
    const unsigned long long value = base::scanHexInt(hex).value_or(0);
    return gfx::Color::rgba(((value >> 16) & 0xFF) / 255.0, ((value >> 8) & 0xFF) / 255.0, (value & 0xFF) / 255.0, 1);
}

}  // namespace velk
