#pragma once
#include <optional>
#include <string>

#include <velk/base/Value.hpp>
#include <velk/gfx/AttributedString.hpp>
#include <velk/gfx/Color.hpp>
#include <velk/gfx/Font.hpp>

namespace velk {

// Colours and fonts the field widgets and pop-up list share.
class FieldStyle {
public:
    // The widgets' background in the dark theme (RGB 56, 56, 59).
    static gfx::Color darkBackground();
    // Placeholder text (RGB 140, 140, 140).
    static gfx::Color placeholderGrey();
    // The framed field's border (RGB 196, 196, 196 at 0.3).
    static gfx::Color fieldBorder();
    static gfx::AttributedString placeholder(const std::string& text, const gfx::Font& font, const gfx::Color& color);
    // The branding's font family with each word capitalised and the face suffix ("-SemiBold"); none when
    // the family is no text or no such face is installed.
    static std::optional<gfx::Font> brandingFont(const base::Value& branding, const std::string& suffix, double size);
    // A branding colour text through colorFromHex; an absent key gives its grey.
    static gfx::Color brandingColor(const base::Value& branding, std::string_view key);
};

}  // namespace velk
