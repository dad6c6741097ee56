#pragma once
#include <map>
#include <optional>
#include <string>
#include <type_traits>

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

    // A list of names, each adding its bits: ["topLeft", "topRight"].
    static unsigned flags(const base::Value& v, const InterfaceContext& c, const std::string& key,
                          const std::map<std::string, unsigned>& names);
    // One of a set of names, e.g. {"horizontal", "vertical"}.
    template <class E>
    static E named(const std::map<std::string, E>& names, const base::Value& v, const InterfaceContext& c,
                   const std::string& key) {
        if (v.is_string())
            if (auto it = names.find(v.get<std::string>()); it != names.end()) return it->second;
        std::string allowed;
        for (const auto& entry : names) allowed += (allowed.empty() ? "" : ", ") + entry.first;
        failChoice(allowed, c, key);
    }

    // The value in the form its type has in files: what a setter taking an A reads.
    template <class A>
    static A read(const base::Value& v, const InterfaceContext& c, const std::string& key) {
        if constexpr (std::is_same_v<A, bool>) return flag(v, c, key);
        else if constexpr (std::is_same_v<A, int>) return static_cast<int>(number(v, c, key));
        else if constexpr (std::is_floating_point_v<A>) return static_cast<A>(number(v, c, key));
        else if constexpr (std::is_same_v<A, std::string> || std::is_same_v<A, std::optional<std::string>>) return text(v, c, key);
        else if constexpr (std::is_same_v<A, gfx::Color> || std::is_same_v<A, std::optional<gfx::Color>>) return color(v, c, key);
        else if constexpr (std::is_same_v<A, gfx::Rect>) return rect(v, c, key);
        else if constexpr (std::is_same_v<A, gfx::EdgeInsets>) return insets(v, c, key);
        else if constexpr (std::is_same_v<A, gfx::Font>) return font(v, c, key);
        else if constexpr (std::is_same_v<A, std::optional<gfx::Image>>) return image(v, c, key);
        else if constexpr (std::is_same_v<A, gfx::ContentMode>) return contentMode(v, c, key);
        else if constexpr (std::is_same_v<A, gfx::TextAlignment>) return textAlignment(v, c, key);
        else if constexpr (std::is_same_v<A, gfx::LineBreakMode>) return lineBreakMode(v, c, key);
        else static_assert(sizeof(A) == 0, "files have no form for this type: declare the property with a reader");
    }

private:
    [[noreturn]] static void failChoice(const std::string& allowed, const InterfaceContext& c, const std::string& key);
};

}  // namespace velk::ui
