/*
 * Supplies the fixed field colours and builds placeholder text, branding fonts and branding
 * colours for form fields. No member keeps state. brandingFont reads the same family key as the
 * chooser's card titles, capitalised and joined to the given suffix.
 */
#include <velk/screens/FieldStyle.hpp>

#include <velk/agent/ColorHex.hpp>
#include <velk/agent/ConfigurationDocument.hpp>
#include <velk/base/Text.hpp>

namespace velk {

// Same values as the dark card background in the chooser.
gfx::Color FieldStyle::darkBackground() { return gfx::Color::rgba(56.0 / 255, 56.0 / 255, 59.0 / 255); }

gfx::Color FieldStyle::placeholderGrey() { return gfx::Color::rgba(140.0 / 255, 140.0 / 255, 140.0 / 255); }

gfx::Color FieldStyle::fieldBorder() { return gfx::Color::rgba(196.0 / 255, 196.0 / 255, 196.0 / 255, 0.3); }

gfx::AttributedString FieldStyle::placeholder(const std::string& text, const gfx::Font& font, const gfx::Color& color) {
    gfx::TextAttributes attributes;
    attributes.font = font;
    attributes.color = color;
    return gfx::AttributedString(text, attributes);
}

std::optional<gfx::Font> FieldStyle::brandingFont(const base::Value& branding, const std::string& suffix, double size) {
    const auto key = std::string(ConfigurationDocument::kBrandingCardTitleFontFamily);
    // Branding that is not an object, or has no string family, gives no font. Otherwise the result
    // is whatever Font::named returns for the family plus the suffix.
    if (!branding.is_object() || !branding.contains(key) || !branding[key].is_string()) return std::nullopt;
    return gfx::Font::named(base::capitalized(branding[key].get<std::string>()) + suffix, size);
}

gfx::Color FieldStyle::brandingColor(const base::Value& branding, std::string_view key) {
    return colorFromHex(base::textOr(branding, key));
}

}  // namespace velk
