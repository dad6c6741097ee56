#pragma once
#include <string>

#include <velk/gfx/Color.hpp>
#include <velk/gfx/Font.hpp>

namespace velk::gfx {

// The look of one run of attributed text. `bold` and `italic` add those traits to `font`.
struct TextAttributes {
    Font font;
    Color color = Color::black();
    bool bold = false;
    bool italic = false;
    bool underline = false;
    std::string link;  // address of a link, empty when the run is not one

    // The font with the run's traits applied.
    Font effectiveFont() const { return font.withTraits(bold, italic); }
    bool operator==(const TextAttributes&) const = default;
};

}  // namespace velk::gfx
