/*
 * Registers, through the caller's `add` callback, the handlers that apply interface-file node keys
 * to the toolkit's views, labels, controls, buttons, image views, activity indicators, gesture
 * recognisers and view controllers. Each handler comes from `on<T>`, which tests the object's
 * dynamic type before decoding the value with InterfaceValue and calling the matching setter or
 * layer field. Several keys are registered more than once for different classes ("enabled",
 * "font", "image", "title"), and the type test is what keeps each registration to its own class. A
 * malformed value ends in InterfaceContext::fail, which throws out of the handler.
 */
#include <velk/ui/InterfaceProperties.hpp>

#include <map>

#include <velk/gfx/AttributedString.hpp>
#include <velk/ui/ActivityIndicatorView.hpp>
#include <velk/ui/Button.hpp>
#include <velk/ui/ImageView.hpp>
#include <velk/ui/InterfaceValue.hpp>
#include <velk/ui/Label.hpp>
#include <velk/ui/TapGestureRecognizer.hpp>
#include <velk/ui/ViewController.hpp>

namespace velk::ui {

namespace {
using V = InterfaceValue;
using Context = InterfaceContext;

// A handler that applies to objects of class T only.
template <class T>
InterfaceLoader::PropertyHandler on(std::string key, std::function<void(T&, const base::Value&, Context&, const std::string&)> apply) {
    // The key is captured so failure messages can name it. The returned bool reports whether the
    // handler applied: false means the object was left untouched and the value was not read.
    return [key = std::move(key), apply = std::move(apply)](base::Object& object, const base::Value& value, Context& c) {
        // A pointer dynamic_cast gives null, instead of throwing, when the object is neither a T
        // nor derived from one.
        auto* typed = dynamic_cast<T*>(&object);
        if (!typed) return false;
        apply(*typed, value, c, key);
        return true;
    };
}

// A value for one state, or {"normal": ..., "highlighted": ...}.
void perState(const base::Value& value, Context& c, const std::string& key,
              const std::function<void(const base::Value&, ControlState)>& set) {
    // A plain value, or an object holding "size" or "name", is read as one value for the normal
    // state rather than as a state map. For example, "title": "OK" calls set("OK", normal).
    if (!value.is_object() || value.contains("size") || value.contains("name")) return set(value, ControlState::normal);
    // Otherwise each key names a state, so {"normal": "OK", "highlighted": "Go"} makes two calls.
    // An unknown state name fails in controlState, after any states iterated before it have
    // already been set.
    for (const auto& [state, v] : value.items()) set(v, V::controlState(state, c, key));
}

// ORs together the bits of every listed name. An empty list gives 0, and a repeated name changes
// nothing. For example, ["topLeft", "bottomRight"] gives kMinXMinYCorner | kMaxXMaxYCorner.
unsigned flags(const base::Value& value, Context& c, const std::string& key, const std::map<std::string, unsigned>& names) {
    if (!value.is_array()) c.fail("\"" + key + "\" must be a list of names");
    unsigned mask = 0;
    for (const auto& item : value) {
        // A non-string item is treated as not found, so it fails with the same message as an
        // unknown name.
        auto it = item.is_string() ? names.find(item.get<std::string>()) : names.end();
        if (it == names.end()) c.fail("\"" + key + "\" holds an unknown name");
        // Reached only for a found name, because fail throws.
        mask |= it->second;
    }
    return mask;
}
}  // namespace

// The helper lambdas below capture `add` by reference and are used only inside this call. Each of
// them wraps its setter in on<T> for one class.
void InterfaceProperties::addBuiltins(const Add& add) {
    auto view = [&](const std::string& key, std::function<void(View&, const base::Value&, Context&, const std::string&)> f) {
        add(key, on<View>(key, std::move(f)));
    };
    view("frame", [](View& v, const base::Value& x, Context& c, const std::string& k) { v.setFrame(V::rect(x, c, k)); });
    view("backgroundColor", [](View& v, const base::Value& x, Context& c, const std::string& k) { v.setBackgroundColor(V::color(x, c, k)); });
    view("tintColor", [](View& v, const base::Value& x, Context& c, const std::string& k) { v.setTintColor(V::color(x, c, k)); });
    // The number is cast to int, dropping any fraction, so 3.7 sets tag 3.
    view("tag", [](View& v, const base::Value& x, Context& c, const std::string& k) { v.setTag(static_cast<int>(V::number(x, c, k))); });
    view("hidden", [](View& v, const base::Value& x, Context& c, const std::string& k) { v.setHidden(V::flag(x, c, k)); });
    view("alpha", [](View& v, const base::Value& x, Context& c, const std::string& k) { v.setAlpha(V::number(x, c, k)); });
    view("clipsToBounds", [](View& v, const base::Value& x, Context& c, const std::string& k) { v.setClipsToBounds(V::flag(x, c, k)); });
    view("userInteractionEnabled",
         [](View& v, const base::Value& x, Context& c, const std::string& k) { v.setUserInteractionEnabled(V::flag(x, c, k)); });
    view("accessibilityIdentifier",
         [](View& v, const base::Value& x, Context& c, const std::string& k) { v.setAccessibilityIdentifier(V::text(x, c, k)); });
    view("accessibilityLabel",
         [](View& v, const base::Value& x, Context& c, const std::string& k) { v.setAccessibilityLabel(V::text(x, c, k)); });
    view("contentMode", [](View& v, const base::Value& x, Context& c, const std::string& k) { v.setContentMode(V::contentMode(x, c, k)); });
    // Corner, border and shadow keys write straight into the view's layer fields instead of going
    // through a View setter.
    view("cornerRadius", [](View& v, const base::Value& x, Context& c, const std::string& k) { v.layer().cornerRadius = V::number(x, c, k); });
    view("maskedCorners", [](View& v, const base::Value& x, Context& c, const std::string& k) {
        // Each corner name maps to one layer corner bit. The result replaces the whole mask, so an
        // empty list clears every corner.
        v.layer().maskedCorners = flags(x, c, k, {{"topLeft", kMinXMinYCorner}, {"topRight", kMaxXMinYCorner},
                                                   {"bottomLeft", kMinXMaxYCorner}, {"bottomRight", kMaxXMaxYCorner}});
    });
    view("borderWidth", [](View& v, const base::Value& x, Context& c, const std::string& k) { v.layer().borderWidth = V::number(x, c, k); });
    view("borderColor", [](View& v, const base::Value& x, Context& c, const std::string& k) { v.layer().borderColor = V::color(x, c, k); });
    view("shadowColor", [](View& v, const base::Value& x, Context& c, const std::string& k) { v.layer().shadowColor = V::color(x, c, k); });
    view("shadowOpacity", [](View& v, const base::Value& x, Context& c, const std::string& k) { v.layer().shadowOpacity = V::number(x, c, k); });
    view("shadowRadius", [](View& v, const base::Value& x, Context& c, const std::string& k) { v.layer().shadowRadius = V::number(x, c, k); });
    view("translatesAutoresizingMaskIntoConstraints", [](View& v, const base::Value& x, Context& c, const std::string& k) {
        v.setTranslatesAutoresizingMaskIntoConstraints(V::flag(x, c, k));
    });
    view("autoresizingMask", [](View& v, const base::Value& x, Context& c, const std::string& k) {
        // The mask replaces the previous one whole. For example, ["flexibleWidth",
        // "flexibleHeight"] leaves only those two bits set.
        v.setAutoresizingMask(flags(x, c, k, {{"flexibleLeftMargin", kFlexibleLeftMargin}, {"flexibleWidth", kFlexibleWidth},
                                              {"flexibleRightMargin", kFlexibleRightMargin}, {"flexibleTopMargin", kFlexibleTopMargin},
                                              {"flexibleHeight", kFlexibleHeight}, {"flexibleBottomMargin", kFlexibleBottomMargin}}));
    });
    view("layoutMargins", [](View& v, const base::Value& x, Context& c, const std::string& k) { v.setLayoutMargins(V::insets(x, c, k)); });

    auto label = [&](const std::string& key, std::function<void(Label&, const base::Value&, Context&, const std::string&)> f) {
        add(key, on<Label>(key, std::move(f)));
    };
    label("text", [](Label& l, const base::Value& x, Context& c, const std::string& k) { l.setText(V::text(x, c, k)); });
    // The base attributes are the label's font and text colour at the moment this key is applied.
    // Unstyled runs of the HTML therefore take whatever "font" and "textColor" have already set.
    label("html", [](Label& l, const base::Value& x, Context& c, const std::string& k) {
        gfx::TextAttributes base;
        base.font = l.font();
        base.color = l.textColor();
        l.setAttributedText(gfx::AttributedString::fromHTML(V::text(x, c, k), base));
    });
    label("font", [](Label& l, const base::Value& x, Context& c, const std::string& k) { l.setFont(V::font(x, c, k)); });
    label("textColor", [](Label& l, const base::Value& x, Context& c, const std::string& k) { l.setTextColor(V::color(x, c, k)); });
    label("textAlignment",
          [](Label& l, const base::Value& x, Context& c, const std::string& k) { l.setTextAlignment(V::textAlignment(x, c, k)); });
    label("numberOfLines",
          [](Label& l, const base::Value& x, Context& c, const std::string& k) { l.setNumberOfLines(static_cast<int>(V::number(x, c, k))); });
    label("lineBreakMode",
          [](Label& l, const base::Value& x, Context& c, const std::string& k) { l.setLineBreakMode(V::lineBreakMode(x, c, k)); });
    label("preferredMaxLayoutWidth", [](Label& l, const base::Value& x, Context& c, const std::string& k) {
        l.setPreferredMaxLayoutWidth(V::number(x, c, k));
    });
    // Label has its own "enabled". The same key also exists for Control and GestureRecognizer, and
    // each handler checks its own class.
    label("enabled", [](Label& l, const base::Value& x, Context& c, const std::string& k) { l.setEnabled(V::flag(x, c, k)); });

    auto control = [&](const std::string& key, std::function<void(Control&, const base::Value&, Context&, const std::string&)> f) {
        add(key, on<Control>(key, std::move(f)));
    };
    // Applies to any Control, Button included. The button-specific keys follow.
    control("enabled", [](Control& b, const base::Value& x, Context& c, const std::string& k) { b.setEnabled(V::flag(x, c, k)); });
    control("selected", [](Control& b, const base::Value& x, Context& c, const std::string& k) { b.setSelected(V::flag(x, c, k)); });

    auto button = [&](const std::string& key, std::function<void(Button&, const base::Value&, Context&, const std::string&)> f) {
        add(key, on<Button>(key, std::move(f)));
    };
    button("buttonType", [](Button& b, const base::Value& x, Context& c, const std::string& k) {
        // Only the text "system" picks the system type. Any other text gives custom without
        // failing, while a non-string fails inside V::text.
        b.setButtonType(V::text(x, c, k) == "system" ? Button::ButtonType::system : Button::ButtonType::custom);
    });
    // Title, title colour, image and background image take either a single value for the normal
    // state or a per-state map, through perState.
    button("title", [](Button& b, const base::Value& x, Context& c, const std::string& k) {
        perState(x, c, k, [&](const base::Value& v, ControlState s) { b.setTitle(V::text(v, c, k), s); });
    });
    button("titleColor", [](Button& b, const base::Value& x, Context& c, const std::string& k) {
        perState(x, c, k, [&](const base::Value& v, ControlState s) { b.setTitleColor(V::color(v, c, k), s); });
    });
    button("image", [](Button& b, const base::Value& x, Context& c, const std::string& k) {
        // An image found in no bundle reaches the setter as an empty optional for that state, and
        // the file still loads.
        perState(x, c, k, [&](const base::Value& v, ControlState s) { b.setImage(V::image(v, c, k), s); });
    });
    button("backgroundImage", [](Button& b, const base::Value& x, Context& c, const std::string& k) {
        perState(x, c, k, [&](const base::Value& v, ControlState s) { b.setBackgroundImage(V::image(v, c, k), s); });
    });
    // The font goes to the button's title label. "font" on a Label is a separate registration.
    button("font", [](Button& b, const base::Value& x, Context& c, const std::string& k) { b.titleLabel()->setFont(V::font(x, c, k)); });
    button("contentEdgeInsets",
           [](Button& b, const base::Value& x, Context& c, const std::string& k) { b.setContentEdgeInsets(V::insets(x, c, k)); });
    button("titleEdgeInsets",
           [](Button& b, const base::Value& x, Context& c, const std::string& k) { b.setTitleEdgeInsets(V::insets(x, c, k)); });
    button("imageEdgeInsets",
           [](Button& b, const base::Value& x, Context& c, const std::string& k) { b.setImageEdgeInsets(V::insets(x, c, k)); });
    button("contentHorizontalAlignment", [](Button& b, const base::Value& x, Context& c, const std::string& k) {
        // The map is built once, on first use. Its four names are the only accepted texts, and
        // anything else fails by listing them.
        static const std::map<std::string, Button::HorizontalAlignment> names = {
            {"center", Button::HorizontalAlignment::center}, {"left", Button::HorizontalAlignment::left},
            {"right", Button::HorizontalAlignment::right},   {"fill", Button::HorizontalAlignment::fill}};
        auto it = names.find(V::text(x, c, k));
        if (it == names.end()) c.fail("\"" + k + "\" must be center, left, right or fill");
        b.setContentHorizontalAlignment(it->second);
    });

    auto image = [&](const std::string& key, std::function<void(ImageView&, const base::Value&, Context&, const std::string&)> f) {
        add(key, on<ImageView>(key, std::move(f)));
    };
    // A name found in no bundle passes an empty optional to setImage rather than failing.
    image("image", [](ImageView& i, const base::Value& x, Context& c, const std::string& k) { i.setImage(V::image(x, c, k)); });
    image("highlightedImage",
          [](ImageView& i, const base::Value& x, Context& c, const std::string& k) { i.setHighlightedImage(V::image(x, c, k)); });
    image("renderingMode", [](ImageView& i, const base::Value& x, Context& c, const std::string& k) {
        // Only "template" selects alwaysTemplate. Any other text gives original.
        i.setRenderingMode(V::text(x, c, k) == "template" ? ImageView::RenderingMode::alwaysTemplate
                                                          : ImageView::RenderingMode::original);
    });

    auto spinner = [&](const std::string& key,
                       std::function<void(ActivityIndicatorView&, const base::Value&, Context&, const std::string&)> f) {
        add(key, on<ActivityIndicatorView>(key, std::move(f)));
    };
    spinner("style", [](ActivityIndicatorView& a, const base::Value& x, Context& c, const std::string& k) {
        // Only "large" picks the large style. Any other text gives medium.
        a.setStyle(V::text(x, c, k) == "large" ? ActivityIndicatorView::Style::large : ActivityIndicatorView::Style::medium);
    });
    spinner("color", [](ActivityIndicatorView& a, const base::Value& x, Context& c, const std::string& k) { a.setColor(V::color(x, c, k)); });
    spinner("hidesWhenStopped",
            [](ActivityIndicatorView& a, const base::Value& x, Context& c, const std::string& k) { a.setHidesWhenStopped(V::flag(x, c, k)); });
    spinner("animating", [](ActivityIndicatorView& a, const base::Value& x, Context& c, const std::string& k) {
        // The value acts at build time: true starts animating and false stops it, instead of
        // storing a flag.
        V::flag(x, c, k) ? a.startAnimating() : a.stopAnimating();
    });

    // Gesture recogniser keys are registered directly with on<T>. This "enabled" covers any
    // GestureRecognizer.
    add("enabled", on<GestureRecognizer>("enabled", [](GestureRecognizer& g, const base::Value& x, Context& c, const std::string& k) {
            g.setEnabled(V::flag(x, c, k));
        }));
    add("cancelsTouchesInView", on<GestureRecognizer>("cancelsTouchesInView",
                                                      [](GestureRecognizer& g, const base::Value& x, Context& c, const std::string& k) {
                                                          g.setCancelsTouchesInView(V::flag(x, c, k));
                                                      }));
    // Applies to tap recognisers only, truncated to int.
    add("numberOfTapsRequired", on<TapGestureRecognizer>("numberOfTapsRequired", [](TapGestureRecognizer& g, const base::Value& x,
                                                                                   Context& c, const std::string& k) {
            g.setNumberOfTapsRequired(static_cast<int>(V::number(x, c, k)));
        }));
    // Shares the key "title" with the Button handler above. Each of the two handlers accepts only
    // its own class.
    add("title", on<ViewController>("title", [](ViewController& vc, const base::Value& x, Context& c, const std::string& k) {
            vc.setTitle(V::text(x, c, k));
        }));
}

}  // namespace velk::ui
