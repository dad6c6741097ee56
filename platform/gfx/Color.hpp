/*
 * A plain RGBA value type whose four channels start at zero, so a default Color is transparent
 * black; factories give named colours, withAlpha copies the channels with a new alpha, and
 * equality compares every channel exactly.
 */
#pragma once

#include <velk/base/Export.hpp>

namespace velk::gfx {

// RGBA in 0...1, not premultiplied.
struct VELK_EXPORT Color {
    double red = 0, green = 0, blue = 0, alpha = 0;

    static Color rgba(double r, double g, double b, double a = 1) { return {r, g, b, a}; }
    static Color white(double w, double a = 1) { return {w, w, w, a}; }
    static Color clear() { return {0, 0, 0, 0}; }
    static Color whiteColor() { return {1, 1, 1, 1}; }
    static Color black() { return {0, 0, 0, 1}; }
    static Color gray() { return {0.5, 0.5, 0.5, 1}; }
    // Two thirds on every channel, about 0.667; the channels stay equal, so the colour is a
    // neutral gray.
    static Color lightGray() { return {2.0 / 3, 2.0 / 3, 2.0 / 3, 1}; }
    static Color systemBlue() { return {0, 122.0 / 255, 1, 1}; }
    static Color systemRed() { return {1, 59.0 / 255, 48.0 / 255, 1}; }

    Color withAlpha(double a) const { return {red, green, blue, a}; }
    bool operator==(const Color&) const = default;
};

}  // namespace velk::gfx
