/*
 * Decodes the JSON value forms of interface files into numbers, flags, texts, colours, rectangles,
 * insets, fonts, images and enumerations. Each reader checks the shape first and calls
 * InterfaceContext::fail, which throws with the key named. Images and font faces are the
 * exceptions: a missing image or an absent face logs a console line, and reading goes on.
 * Enumerations go through the header's named template, whose failure lists the accepted names.
 * Compound readers pass sub-keys such as "font.size" so that messages point at the nested field.
 */
#include <velk/ui/InterfaceValue.hpp>

#include <map>

#include <velk/base/Console.hpp>
#include <velk/base/Text.hpp>
#include <velk/gfx/Bundle.hpp>
#include <velk/ui/InterfaceLoader.hpp>
#include <velk/ui/Screen.hpp>

namespace velk::ui {

namespace {
// A non-number becomes -1, which fails the 0...1 check in color. An array with any non-numeric
// component is therefore rejected.
double component(const base::Value& v) { return v.is_number() ? v.get<double>() : -1; }
}  // namespace

// Defined here, where InterfaceContext is complete, so that the header template can report failure
// while seeing only a forward declaration. Being [[noreturn]] lets named end without a return.
void InterfaceValue::failChoice(const std::string& allowed, const InterfaceContext& c, const std::string& key) {
    c.fail("\"" + key + "\" must be one of " + allowed);
}

// Each plain reader relies on fail throwing: the get below runs only after the type test has
// passed.
double InterfaceValue::number(const base::Value& v, const InterfaceContext& c, const std::string& key) {
    if (!v.is_number()) c.fail("\"" + key + "\" must be a number");
    return v.get<double>();
}

bool InterfaceValue::flag(const base::Value& v, const InterfaceContext& c, const std::string& key) {
    if (!v.is_boolean()) c.fail("\"" + key + "\" must be true or false");
    return v.get<bool>();
}

std::string InterfaceValue::text(const base::Value& v, const InterfaceContext& c, const std::string& key) {
    if (!v.is_string()) c.fail("\"" + key + "\" must be a text");
    return v.get<std::string>();
}

gfx::Color InterfaceValue::color(const base::Value& v, const InterfaceContext& c, const std::string& key) {
    static const std::map<std::string, gfx::Color> named = {
        {"clear", gfx::Color::clear()},        {"white", gfx::Color::whiteColor()}, {"black", gfx::Color::black()},
        {"gray", gfx::Color::gray()},          {"lightGray", gfx::Color::lightGray()},
        {"systemBlue", gfx::Color::systemBlue()}, {"systemRed", gfx::Color::systemRed()}};
    // The array form needs exactly four numbers, each within 0...1 inclusive. Integers count, so
    // [1, 0, 0, 1] gives r 1, g 0, b 0, a 1. A component out of range falls through to the
    // failure.
    if (v.is_array() && v.size() == 4) {
        double r = component(v[0]), g = component(v[1]), b = component(v[2]), a = component(v[3]);
        if (r >= 0 && g >= 0 && b >= 0 && a >= 0 && r <= 1 && g <= 1 && b <= 1 && a <= 1) return {r, g, b, a};
    } else if (v.is_string()) {
        std::string s = v.get<std::string>();
        // Names are tried before hex and must match exactly, including case.
        if (auto it = named.find(s); it != named.end()) return it->second;
        // Requires a '#' followed only by hex digits, in either case. A lone "#" is rejected by
        // the size test.
        bool hex = s.size() > 1 && s[0] == '#' && s.find_first_not_of("0123456789abcdefABCDEF", 1) == std::string::npos;
        // Only 6 or 8 digits are accepted, so "#FFF" or a 7-digit string fails.
        if (hex && (s.size() == 7 || s.size() == 9)) {
            // The digit check means the scan sees at most eight hex digits, which fit in 32 bits.
            unsigned long long n = *base::scanHexInt(s.substr(1));
            // Six digits get an opaque alpha byte appended. For example, "#FF8000" scans as
            // 0xFF8000, becomes 0xFF8000FF, and yields r 1, g 128/255 ≈ 0.502, b 0, a 1.
            if (s.size() == 7) n = (n << 8) | 0xFF;
            return {double((n >> 24) & 0xFF) / 255, double((n >> 16) & 0xFF) / 255, double((n >> 8) & 0xFF) / 255,
                    double(n & 0xFF) / 255};
        }
    }
    // Reached by every other form, including an array of the wrong length, a wrong-length hex
    // string and an unknown name.
    c.fail("\"" + key + "\" must be a colour: \"#RRGGBB\", \"#RRGGBBAA\", a colour name or [r, g, b, a]");
}

unsigned InterfaceValue::flags(const base::Value& v, const InterfaceContext& c, const std::string& key,
                               const std::map<std::string, unsigned>& names) {
    if (!v.is_array()) c.fail("\"" + key + "\" must be a list of names");
    unsigned mask = 0;
    // Each item goes through named, so a non-string or unknown item fails with the list of
    // accepted names. An empty list gives 0.
    for (const auto& item : v) mask |= named(names, item, c, key);
    return mask;
}

gfx::Rect InterfaceValue::rect(const base::Value& v, const InterfaceContext& c, const std::string& key) {
    // Exactly four numbers are required. Extra, missing or non-numeric elements all fail.
    if (!v.is_array() || v.size() != 4 || !v[0].is_number() || !v[1].is_number() || !v[2].is_number() || !v[3].is_number())
        c.fail("\"" + key + "\" must be [x, y, width, height]");
    return {v[0].get<double>(), v[1].get<double>(), v[2].get<double>(), v[3].get<double>()};
}

gfx::EdgeInsets InterfaceValue::insets(const base::Value& v, const InterfaceContext& c, const std::string& key) {
    if (!v.is_array() || v.size() != 4 || !v[0].is_number() || !v[1].is_number() || !v[2].is_number() || !v[3].is_number())
        c.fail("\"" + key + "\" must be [top, left, bottom, right]");
    return {v[0].get<double>(), v[1].get<double>(), v[2].get<double>(), v[3].get<double>()};
}

gfx::Font InterfaceValue::font(const base::Value& v, const InterfaceContext& c, const std::string& key) {
    static const std::map<std::string, gfx::FontWeight> weights = {
        {"ultraLight", gfx::FontWeight::ultraLight}, {"thin", gfx::FontWeight::thin},
        {"light", gfx::FontWeight::light},           {"regular", gfx::FontWeight::regular},
        {"medium", gfx::FontWeight::medium},         {"semibold", gfx::FontWeight::semibold},
        {"bold", gfx::FontWeight::bold},             {"heavy", gfx::FontWeight::heavy},
        {"black", gfx::FontWeight::black}};
    // "size" is required. A "name" takes precedence, and any "weight" beside it is ignored.
    if (!v.is_object() || !v.contains("size")) c.fail("\"" + key + "\" must be {\"name\" or \"weight\", \"size\"}");
    // The sub-key is reported as, for example, "font.size", so the message points at the nested
    // field.
    double size = number(v["size"], c, key + ".size");
    if (v.contains("name")) {
        std::string name = text(v["name"], c, key + ".name");
        if (auto font = gfx::Font::named(name, size)) return *font;
        // A face that is not installed is logged and replaced by the system font at the same size,
        // instead of failing the file.
        base::console().error("Interface file \"" + c.fileName() + "\": font \"" + name +
                              "\" is not installed; the system font is used");
        return gfx::Font::systemFont(size);
    }
    // With no "weight", {"size": 15} gives the regular system font at 15. An unknown weight fails
    // and lists the nine names.
    gfx::FontWeight weight = v.contains("weight") ? named(weights, v["weight"], c, key + ".weight") : gfx::FontWeight::regular;
    return gfx::Font::systemFont(size, weight);
}

std::optional<gfx::Image> InterfaceValue::image(const base::Value& v, const InterfaceContext& c, const std::string& key) {
    // A non-string fails the file. Only a name found nowhere is tolerated.
    std::string name = text(v, c, key);
    // Images are requested at the main screen's scale.
    double scale = Screen::main().scale();
    if (auto image = c.bundle().image(name, scale)) return image;
    // The file's own bundle wins over the host's main bundle when both hold the name.
    if (auto image = gfx::Bundle::main().image(name, scale)) return image;
    base::console().error("Interface file \"" + c.fileName() + "\": image \"" + name + "\" is in no bundle");
    // Returned instead of failing, so the file still loads without the image.
    return std::nullopt;
}

gfx::ContentMode InterfaceValue::contentMode(const base::Value& v, const InterfaceContext& c, const std::string& key) {
    using M = gfx::ContentMode;
    static const std::map<std::string, M> names = {
        {"scaleToFill", M::scaleToFill}, {"scaleAspectFit", M::scaleAspectFit}, {"scaleAspectFill", M::scaleAspectFill},
        {"redraw", M::redraw},           {"center", M::center},                 {"top", M::top},
        {"bottom", M::bottom},           {"left", M::left},                     {"right", M::right},
        {"topLeft", M::topLeft},         {"topRight", M::topRight},             {"bottomLeft", M::bottomLeft},
        {"bottomRight", M::bottomRight}};
    // Lookup is exact and case-sensitive. On failure the message lists the accepted names in the
    // map's sorted key order.
    return named(names, v, c, key);
}

gfx::TextAlignment InterfaceValue::textAlignment(const base::Value& v, const InterfaceContext& c, const std::string& key) {
    using A = gfx::TextAlignment;
    static const std::map<std::string, A> names = {
        {"natural", A::natural}, {"left", A::left}, {"center", A::center}, {"right", A::right}, {"justified", A::justified}};
    return named(names, v, c, key);
}

gfx::LineBreakMode InterfaceValue::lineBreakMode(const base::Value& v, const InterfaceContext& c, const std::string& key) {
    using L = gfx::LineBreakMode;
    static const std::map<std::string, L> names = {
        {"byWordWrapping", L::byWordWrapping},     {"byCharWrapping", L::byCharWrapping},
        {"byClipping", L::byClipping},             {"byTruncatingHead", L::byTruncatingHead},
        {"byTruncatingTail", L::byTruncatingTail}, {"byTruncatingMiddle", L::byTruncatingMiddle}};
    return named(names, v, c, key);
}

ControlEvent InterfaceValue::controlEvent(const base::Value& v, const InterfaceContext& c, const std::string& key) {
    using E = ControlEvent;
    static const std::map<std::string, E> names = {
        {"touchDown", E::touchDown},
        {"touchDownRepeat", E::touchDownRepeat},
        {"touchDragInside", E::touchDragInside},
        {"touchDragOutside", E::touchDragOutside},
        {"touchDragEnter", E::touchDragEnter},
        {"touchDragExit", E::touchDragExit},
        {"touchUpInside", E::touchUpInside},
        {"touchUpOutside", E::touchUpOutside},
        {"touchCancel", E::touchCancel},
        {"valueChanged", E::valueChanged},
        {"primaryActionTriggered", E::primaryActionTriggered},
        {"editingDidBegin", E::editingDidBegin},
        {"editingChanged", E::editingChanged},
        {"editingDidEnd", E::editingDidEnd},
        {"editingDidEndOnExit", E::editingDidEndOnExit}};
    return named(names, v, c, key);
}

ControlState InterfaceValue::controlState(const std::string& name, const InterfaceContext& c, const std::string& key) {
    static const std::map<std::string, ControlState> names = {{"normal", ControlState::normal},
                                                              {"highlighted", ControlState::highlighted},
                                                              {"disabled", ControlState::disabled},
                                                              {"selected", ControlState::selected}};
    // The state name arrives as a JSON object key rather than a value, so it is wrapped in a
    // base::Value to reuse named. `key` is the property's key, so an unknown state fails naming
    // the property, such as "title".
    return named(names, base::Value(name), c, key);
}

}  // namespace velk::ui
