#pragma once
#include <velk/gfx/AttributedString.hpp>
#include <velk/gfx/Color.hpp>
#include <velk/gfx/Font.hpp>
#include <velk/gfx/Geometry.hpp>
#include <velk/gfx/TextOptions.hpp>

namespace velk::gfx {
class Canvas;
}

namespace velk::ui {

// The editing input's caret, or the tint over its selection, drawn over its text. It does not blink, so an idle
// window with an input editing asks for no frames.
class Caret {
public:
    // `shown` as drawn in `area`; the selection in bytes of `shown`.
    static void draw(gfx::Canvas& canvas, const gfx::AttributedString& shown, std::size_t start, std::size_t end,
                     const gfx::Rect& area, const gfx::TextOptions& options, const gfx::Font& font,
                     const gfx::Color& tint);
    // The caret at `from` (`selects` false), or the selection from `from` to `to`, each where rect() puts them.
    static void draw(gfx::Canvas& canvas, const gfx::Rect& from, const gfx::Rect& to, bool selects, const gfx::Rect& area,
                     const gfx::Font& font, const gfx::Color& tint);
    // Where the caret stands before byte `index` of `shown` drawn in `area`: a line-high rectangle of no width.
    static gfx::Rect rect(const gfx::AttributedString& shown, std::size_t index, const gfx::Rect& area,
                          const gfx::TextOptions& options, const gfx::Font& font);
};

}  // namespace velk::ui
