#pragma once
#include <optional>
#include <string>

#include <velk/base/Value.hpp>
#include <velk/gfx/Color.hpp>
#include <velk/gfx/ContentMode.hpp>
#include <velk/gfx/Font.hpp>
#include <velk/gfx/Geometry.hpp>
#include <velk/gfx/Image.hpp>
#include <velk/gfx/LineBreakMode.hpp>
#include <velk/gfx/TextAlignment.hpp>
#include <velk/ui/ControlEvent.hpp>
#include <velk/ui/ControlState.hpp>

namespace velk::ui {

class InterfaceContext;

// Reads the value forms of interface files; a malformed value fails the file, naming the key.
class InterfaceValue {
public:
    static double number(const base::Value& v, const InterfaceContext& c, const std::string& key);
    static bool flag(const base::Value& v, const InterfaceContext& c, const std::string& key);
    static std::string text(const base::Value& v, const InterfaceContext& c, const std::string& key);
    // "#RRGGBB", "#RRGGBBAA", a name ("clear", "white", "black", "gray", "lightGray", "systemBlue",
    // "systemRed") or [r, g, b, a] in 0...1.
    static gfx::Color color(const base::Value& v, const InterfaceContext& c, const std::string& key);
    // [x, y, width, height].
    static gfx::Rect rect(const base::Value& v, const InterfaceContext& c, const std::string& key);
    // [top, left, bottom, right].
    static gfx::EdgeInsets insets(const base::Value& v, const InterfaceContext& c, const std::string& key);
    // {"name": "Inter-Medium", "size": 13} or {"size": 15, "weight": "bold"} for the system font.
    // An absent face falls back to the system font, with a console line.
    static gfx::Font font(const base::Value& v, const InterfaceContext& c, const std::string& key);
    // An image by name from the file's bundle, then the host's; none (with a console line) when absent.
    static std::optional<gfx::Image> image(const base::Value& v, const InterfaceContext& c, const std::string& key);
    static gfx::ContentMode contentMode(const base::Value& v, const InterfaceContext& c, const std::string& key);
    static gfx::TextAlignment textAlignment(const base::Value& v, const InterfaceContext& c, const std::string& key);
    static gfx::LineBreakMode lineBreakMode(const base::Value& v, const InterfaceContext& c, const std::string& key);
    static ControlEvent controlEvent(const base::Value& v, const InterfaceContext& c, const std::string& key);
    static ControlState controlState(const std::string& name, const InterfaceContext& c, const std::string& key);
};

}  // namespace velk::ui
