/*
 * Registers the toolkit's view classes with the class registry and installs interface-file
 * property handlers for them through InterfaceLoader. Each handler is keyed by property name and
 * built by property<T>, which applies a typed setter only when the object is a T, so one key such
 * as "minimumValue" or "text" can be registered for several classes. Values are converted by
 * InterfaceValue helpers or by looking names up in small maps, and bad input is reported through
 * the context's fail with the key in the message. Constraints and arranged subviews name other
 * nodes, so their handlers check the value's shape at once and defer the work through the context,
 * resolving ids later with c.object.
 */
#include <velk/ui/ToolkitExtensions.hpp>

#include <functional>
#include <map>

#include <velk/ui/AnimationView.hpp>
#include <velk/ui/ClassRegistry.hpp>
#include <velk/ui/InterfaceLoader.hpp>
#include <velk/ui/InterfaceValue.hpp>
#include <velk/ui/ScrollView.hpp>
#include <velk/ui/Slider.hpp>
#include <velk/ui/StackView.hpp>
#include <velk/ui/StarRatingView.hpp>
#include <velk/ui/TableView.hpp>
#include <velk/ui/TableViewCell.hpp>
#include <velk/ui/TextField.hpp>
#include <velk/ui/TextView.hpp>
#include <velk/ui/Toolbar.hpp>

namespace velk::ui {

namespace {

using V = InterfaceValue;
using Context = InterfaceContext;

// A typed setter receives the object, the raw value, the loading context, and the key so that its
// error messages can name it.
template <class T>
using Apply = std::function<void(T&, const base::Value&, Context&, const std::string&)>;

// A handler for objects of class T only.
template <class T>
void property(const std::string& key, Apply<T> apply) {
    // The key is captured so that the wrapped setter can report it, and the setter is moved into
    // the closure.
    InterfaceLoader::registerProperty(key, [key, apply = std::move(apply)](base::Object& object, const base::Value& value,
                                                                          Context& context) {
        // Reports false for an object of another class and true once the setter has run.
        auto* typed = dynamic_cast<T*>(&object);
        if (!typed) return false;
        apply(*typed, value, context, key);
        return true;
    });
}

// Maps a string value to an enum through `names`, for example "<=" in kRelations to
// lessThanOrEqual; a value that isn't a string, or an unknown name, goes to fail with the key.
template <class E>
E named(const base::Value& value, Context& c, const std::string& key, const std::map<std::string, E>& names) {
    auto it = value.is_string() ? names.find(value.get<std::string>()) : names.end();
    if (it == names.end()) c.fail("\"" + key + "\" holds an unknown name");
    return it->second;
}

// The names accepted for both "attribute" and "toAttribute".
const std::map<std::string, LayoutAttribute> kAttributes = {
    {"left", LayoutAttribute::left},       {"right", LayoutAttribute::right},       {"top", LayoutAttribute::top},
    {"bottom", LayoutAttribute::bottom},   {"leading", LayoutAttribute::leading},   {"trailing", LayoutAttribute::trailing},
    {"width", LayoutAttribute::width},     {"height", LayoutAttribute::height},     {"centerX", LayoutAttribute::centerX},
    {"centerY", LayoutAttribute::centerY},
};

const std::map<std::string, LayoutRelation> kRelations = {
    {"==", LayoutRelation::equal}, {"<=", LayoutRelation::lessThanOrEqual}, {">=", LayoutRelation::greaterThanOrEqual}};

// Groups attributes so that a constraint relates only like with like.
enum class AnchorKind { horizontal, vertical, dimension };

// Every attribute not listed explicitly, namely left, right, leading, trailing and centerX, counts
// as horizontal.
AnchorKind kindOf(LayoutAttribute attribute) {
    switch (attribute) {
    case LayoutAttribute::top:
    case LayoutAttribute::bottom:
    case LayoutAttribute::centerY: return AnchorKind::vertical;
    case LayoutAttribute::width:
    case LayoutAttribute::height: return AnchorKind::dimension;
    default: return AnchorKind::horizontal;
    }
}

// "self", "superview", "owner" or an id, with an optional guide suffix.
LayoutItem& resolve(const std::string& reference, View& self, Context& c) {
    // Splits at the first dot: "header.safeArea" gives base "header" and guide "safeArea"; with no
    // dot the guide is empty and the view itself is returned.
    std::string base = reference.substr(0, reference.find('.'));
    std::string guide = reference.find('.') == std::string::npos ? "" : reference.substr(reference.find('.') + 1);
    View* view = nullptr;
    if (base == "self") {
        view = &self;
    } else if (base == "superview") {
        view = self.superviewPtr();
        if (!view) c.fail("a constraint names the superview of a view that has none");
    } else {
        // Any other name is looked up among the context's objects and must turn out to be a View.
        view = dynamic_cast<View*>(c.object(base).get());
        if (!view) c.fail("a constraint names \"" + base + "\", which is no view");
    }
    if (guide.empty()) return *view;
    if (guide == "safeArea") return view->safeAreaLayoutGuide();
    if (guide == "margins") return view->layoutMarginsGuide();
    // The "content" and "frame" guides exist only on scroll views; on any other view they fall
    // through to the failure below.
    auto* scroll = dynamic_cast<ScrollView*>(view);
    if (scroll && guide == "content") return scroll->contentLayoutGuide();
    if (scroll && guide == "frame") return scroll->frameLayoutGuide();
    c.fail("a constraint names the unknown guide \"" + reference + "\"");
}

std::shared_ptr<LayoutConstraint> makeConstraint(const base::Value& entry, View& self, Context& c) {
    if (!entry.is_object()) c.fail("each of \"constraints\" must be an object");
    // A missing "attribute" arrives as an empty Value, which is not a string, so named fails;
    // "item" defaults to self, "relation" to equal and "constant" to 0.
    auto attribute = named(entry.value("attribute", base::Value()), c, "attribute", kAttributes);
    LayoutItem& item = resolve(base::textOr(entry, "item", "self"), self, c);
    auto relation = entry.contains("relation") ? named(entry["relation"], c, "relation", kRelations) : LayoutRelation::equal;
    double constant = entry.contains("constant") ? V::number(entry["constant"], c, "constant") : 0;
    std::optional<LayoutAnchor> second;
    // Stays 0 when there is no second anchor; with "to" it defaults to 1.
    double multiplier = 0;
    if (entry.contains("to")) {
        LayoutItem& to = resolve(V::text(entry["to"], c, "to"), self, c);
        auto toAttribute = entry.contains("toAttribute") ? named(entry["toAttribute"], c, "toAttribute", kAttributes) : attribute;
        // Example: "top" to "bottom" passes since both are vertical, while "top" to "leading"
        // fails.
        if (kindOf(attribute) != kindOf(toAttribute)) c.fail("a constraint relates attributes of different kinds");
        second = LayoutAnchor(to.layoutReference(), toAttribute);
        multiplier = entry.contains("multiplier") ? V::number(entry["multiplier"], c, "multiplier") : 1;
    } else if (kindOf(attribute) != AnchorKind::dimension) {
        c.fail("only a width or a height can be set without \"to\"");
    }
    auto constraint = std::make_shared<LayoutConstraint>(LayoutAnchor(item.layoutReference(), attribute), relation, second,
                                                         multiplier, constant);
    if (entry.contains("priority")) constraint->setPriority(V::number(entry["priority"], c, "priority"));
    if (entry.contains("identifier")) constraint->setIdentifier(V::text(entry["identifier"], c, "identifier"));
    // A view constrained inside the file is placed by constraints; the file's top view keeps its frame.
    if (auto* view = dynamic_cast<View*>(&item); view && view->superviewPtr()) {
        view->setTranslatesAutoresizingMaskIntoConstraints(false);
    }
    return constraint;
}

// Axis names shared by the priority properties and the stack view's "axis".
std::map<std::string, LayoutAxis> kAxes = {{"horizontal", LayoutAxis::horizontal}, {"vertical", LayoutAxis::vertical}};

void registerLayoutProperties() {
    // The list's type is checked now; the constraints themselves are built in the deferred step.
    property<View>("constraints", [](View& view, const base::Value& list, Context& c, const std::string&) {
        if (!list.is_array()) c.fail("\"constraints\" must be a list");
        // Other nodes of the file may not exist yet.
        c.defer([list, self = view.sharedView(), &c] {
            std::vector<std::shared_ptr<LayoutConstraint>> made;
            for (const auto& entry : list) made.push_back(makeConstraint(entry, *self, c));
            LayoutConstraint::activate(made);
        });
    });
    // Reads an object that maps axis names to numbers: {"vertical": 750} calls set(view, 750,
    // vertical). Each axis key is wrapped in a Value so that named can look it up.
    auto priorities = [](View& view, const base::Value& value, Context& c, const std::string& key,
                         const std::function<void(View&, double, LayoutAxis)>& set) {
        if (!value.is_object()) c.fail("\"" + key + "\" must map axes to priorities");
        for (const auto& [axis, priority] : value.items()) {
            set(view, V::number(priority, c, key), named(base::Value(axis), c, key, kAxes));
        }
    };
    // Both priority properties share the helper and differ only in the setter they pass.
    property<View>("contentHuggingPriority", [priorities](View& v, const base::Value& x, Context& c, const std::string& k) {
        priorities(v, x, c, k, [](View& view, double p, LayoutAxis a) { view.setContentHuggingPriority(p, a); });
    });
    property<View>("contentCompressionResistancePriority",
                   [priorities](View& v, const base::Value& x, Context& c, const std::string& k) {
                       priorities(v, x, c, k, [](View& view, double p, LayoutAxis a) {
                           view.setContentCompressionResistancePriority(p, a);
                       });
                   });
    property<View>("insetsLayoutMarginsFromSafeArea", [](View& v, const base::Value& x, Context& c, const std::string& k) {
        v.setInsetsLayoutMarginsFromSafeArea(V::flag(x, c, k));
    });
}

void registerStackProperties() {
    property<StackView>("axis", [](StackView& s, const base::Value& x, Context& c, const std::string& k) {
        // Accepts the same "horizontal" or "vertical" as the priority maps.
        s.setAxis(named(x, c, k, kAxes));
    });
    property<StackView>("spacing", [](StackView& s, const base::Value& x, Context& c, const std::string& k) {
        s.setSpacing(V::number(x, c, k));
    });
    property<StackView>("alignment", [](StackView& s, const base::Value& x, Context& c, const std::string& k) {
        using A = StackView::Alignment;
        // "leading" and "top", like "trailing" and "bottom", are separate names, each mapped to
        // its own alignment.
        s.setAlignment(named(x, c, k, std::map<std::string, A>{{"fill", A::fill}, {"leading", A::leading}, {"top", A::top},
                                                                {"center", A::center}, {"trailing", A::trailing},
                                                                {"bottom", A::bottom}}));
    });
    property<StackView>("distribution", [](StackView& s, const base::Value& x, Context& c, const std::string& k) {
        using D = StackView::Distribution;
        s.setDistribution(named(x, c, k, std::map<std::string, D>{{"fill", D::fill}, {"fillEqually", D::fillEqually}}));
    });
    property<StackView>("layoutMarginsRelativeArrangement", [](StackView& s, const base::Value& x, Context& c,
                                                               const std::string& k) {
        s.setLayoutMarginsRelativeArrangement(V::flag(x, c, k));
    });
    // true arranges every subview in order; a list of ids arranges those.
    property<StackView>("arrangedSubviews", [](StackView& s, const base::Value& x, Context& c, const std::string&) {
        // Only the value's type is checked now; the subviews are arranged in the deferred step,
        // once every node exists.
        if (!x.is_boolean() && !x.is_array()) c.fail("\"arrangedSubviews\" must be true or a list of ids");
        c.defer([x, stack = std::static_pointer_cast<StackView>(s.sharedView()), &c] {
            if (x.is_boolean()) {
                // false arranges nothing.
                if (x.get<bool>()) {
                    // Iterates over a copy of the subview list rather than the live one.
                    for (const auto& sub : std::vector<std::shared_ptr<View>>(stack->subviews())) stack->addArrangedSubview(sub);
                }
                return;
            }
            for (const auto& id : x) {
                // Each id must name a view; anything else fails.
                auto view = std::dynamic_pointer_cast<View>(c.object(V::text(id, c, "arrangedSubviews")));
                if (!view) c.fail("\"arrangedSubviews\" names something that is no view");
                stack->addArrangedSubview(view);
            }
        });
    });
}

void registerScrollAndTableProperties() {
    property<ScrollView>("contentSize", [](ScrollView& s, const base::Value& x, Context& c, const std::string& k) {
        // Exactly two numbers, width then height.
        if (!x.is_array() || x.size() != 2) c.fail("\"" + k + "\" must be [width, height]");
        s.setContentSize({V::number(x[0], c, k), V::number(x[1], c, k)});
    });
    property<ScrollView>("contentInset", [](ScrollView& s, const base::Value& x, Context& c, const std::string& k) {
        s.setContentInset(V::insets(x, c, k));
    });
    property<ScrollView>("scrollEnabled", [](ScrollView& s, const base::Value& x, Context& c, const std::string& k) {
        s.setScrollEnabled(V::flag(x, c, k));
    });
    property<ScrollView>("showsVerticalScrollIndicator", [](ScrollView& s, const base::Value& x, Context& c,
                                                            const std::string& k) {
        s.setShowsVerticalScrollIndicator(V::flag(x, c, k));
    });
    property<ScrollView>("showsHorizontalScrollIndicator", [](ScrollView& s, const base::Value& x, Context& c,
                                                              const std::string& k) {
        s.setShowsHorizontalScrollIndicator(V::flag(x, c, k));
    });
    property<ScrollView>("keyboardDismissMode", [](ScrollView& s, const base::Value& x, Context& c, const std::string& k) {
        using M = ScrollView::KeyboardDismissMode;
        s.setKeyboardDismissMode(
            named(x, c, k, std::map<std::string, M>{{"none", M::none}, {"onDrag", M::onDrag}, {"interactive", M::interactive}}));
    });
    property<TableView>("rowHeight", [](TableView& t, const base::Value& x, Context& c, const std::string& k) {
        // The string "automatic" selects kAutomaticDimension; any other value must be a number.
        t.setRowHeight(x == "automatic" ? TableView::kAutomaticDimension : V::number(x, c, k));
    });
    property<TableView>("estimatedRowHeight", [](TableView& t, const base::Value& x, Context& c, const std::string& k) {
        t.setEstimatedRowHeight(V::number(x, c, k));
    });
    property<TableView>("allowsSelection", [](TableView& t, const base::Value& x, Context& c, const std::string& k) {
        t.setAllowsSelection(V::flag(x, c, k));
    });
    // {"reuseIdentifier": "CellInterfaceFile"}: cells built from interface files of the same bundle.
    property<TableView>("cells", [](TableView& t, const base::Value& x, Context& c, const std::string& k) {
        if (!x.is_object()) c.fail("\"cells\" must map reuse identifiers to interface files");
        // Each reuse identifier is registered with the interface file it names, loaded from the
        // context's bundle.
        for (const auto& [identifier, nib] : x.items()) t.registerNib(V::text(nib, c, k), identifier, c.bundle());
    });
    property<TableViewCell>("selectionStyle", [](TableViewCell& cell, const base::Value& x, Context& c, const std::string& k) {
        using S = TableViewCell::SelectionStyle;
        // The file's name "default" selects the standard style.
        cell.setSelectionStyle(named(x, c, k, std::map<std::string, S>{{"none", S::none}, {"default", S::standard}}));
    });
}

// The text and its look, alike for fields and text views.
template <class T>
void registerEditableTextProperties() {
    // Instantiated for both TextField and TextView, so each of these four keys has one handler per
    // class.
    property<T>("text", [](T& t, const base::Value& x, Context& c, const std::string& k) { t.setText(V::text(x, c, k)); });
    property<T>("font", [](T& t, const base::Value& x, Context& c, const std::string& k) { t.setFont(V::font(x, c, k)); });
    property<T>("textColor", [](T& t, const base::Value& x, Context& c, const std::string& k) { t.setTextColor(V::color(x, c, k)); });
    property<T>("textAlignment", [](T& t, const base::Value& x, Context& c, const std::string& k) {
        t.setTextAlignment(V::textAlignment(x, c, k));
    });
}

void registerTextProperties() {
    registerEditableTextProperties<TextField>();
    registerEditableTextProperties<TextView>();
    property<TextField>("placeholder", [](TextField& f, const base::Value& x, Context& c, const std::string& k) {
        f.setPlaceholder(V::text(x, c, k));
    });
    property<TextField>("borderStyle", [](TextField& f, const base::Value& x, Context& c, const std::string& k) {
        using B = TextField::BorderStyle;
        f.setBorderStyle(named(x, c, k, std::map<std::string, B>{{"none", B::none}, {"line", B::line}, {"roundedRect", B::roundedRect}}));
    });
    property<TextField>("secureTextEntry", [](TextField& f, const base::Value& x, Context& c, const std::string& k) {
        f.setSecureTextEntry(V::flag(x, c, k));
    });
    property<TextView>("editable", [](TextView& t, const base::Value& x, Context& c, const std::string& k) { t.setEditable(V::flag(x, c, k)); });
    property<TextView>("textContainerInset", [](TextView& t, const base::Value& x, Context& c, const std::string& k) {
        t.setTextContainerInset(V::insets(x, c, k));
    });
}

void registerControlProperties() {
    property<Slider>("minimumValue", [](Slider& s, const base::Value& x, Context& c, const std::string& k) { s.setMinimumValue(V::number(x, c, k)); });
    property<Slider>("maximumValue", [](Slider& s, const base::Value& x, Context& c, const std::string& k) { s.setMaximumValue(V::number(x, c, k)); });
    property<Slider>("value", [](Slider& s, const base::Value& x, Context& c, const std::string& k) { s.setValue(V::number(x, c, k)); });
    property<Slider>("continuous", [](Slider& s, const base::Value& x, Context& c, const std::string& k) { s.setContinuous(V::flag(x, c, k)); });
    property<Slider>("minimumTrackTintColor", [](Slider& s, const base::Value& x, Context& c, const std::string& k) {
        s.setMinimumTrackTintColor(V::color(x, c, k));
    });
    property<Slider>("maximumTrackTintColor", [](Slider& s, const base::Value& x, Context& c, const std::string& k) {
        s.setMaximumTrackTintColor(V::color(x, c, k));
    });
    property<Slider>("thumbTintColor", [](Slider& s, const base::Value& x, Context& c, const std::string& k) {
        s.setThumbTintColor(V::color(x, c, k));
    });
    property<Slider>("thumbImage", [](Slider& s, const base::Value& x, Context& c, const std::string& k) { s.setThumbImage(V::image(x, c, k)); });
    property<StarRatingView>("minimumValue", [](StarRatingView& s, const base::Value& x, Context& c, const std::string& k) {
        s.setMinimumValue(V::number(x, c, k));
    });
    property<StarRatingView>("maximumValue", [](StarRatingView& s, const base::Value& x, Context& c, const std::string& k) {
        // The star count is truncated to an int: 4.7 becomes 4.
        s.setMaximumValue(static_cast<int>(V::number(x, c, k)));
    });
    property<StarRatingView>("value", [](StarRatingView& s, const base::Value& x, Context& c, const std::string& k) {
        s.setValue(V::number(x, c, k));
    });
    property<StarRatingView>("allowsHalfStars", [](StarRatingView& s, const base::Value& x, Context& c, const std::string& k) {
        s.setAllowsHalfStars(V::flag(x, c, k));
    });
    property<StarRatingView>("spacing", [](StarRatingView& s, const base::Value& x, Context& c, const std::string& k) {
        s.setSpacing(V::number(x, c, k));
    });
    property<StarRatingView>("emptyStarImage", [](StarRatingView& s, const base::Value& x, Context& c, const std::string& k) {
        s.setEmptyStarImage(V::image(x, c, k));
    });
    property<StarRatingView>("halfStarImage", [](StarRatingView& s, const base::Value& x, Context& c, const std::string& k) {
        s.setHalfStarImage(V::image(x, c, k));
    });
    property<StarRatingView>("filledStarImage", [](StarRatingView& s, const base::Value& x, Context& c, const std::string& k) {
        s.setFilledStarImage(V::image(x, c, k));
    });
    property<AnimationView>("loopMode", [](AnimationView& a, const base::Value& x, Context& c, const std::string& k) {
        using L = AnimationView::LoopMode;
        // The file names only these two modes; any other name fails.
        a.setLoopMode(named(x, c, k, std::map<std::string, L>{{"playOnce", L::playOnce}, {"loop", L::loop}}));
    });
}

}  // namespace

// Classes are registered under their interface-file names first, then each group of property
// handlers.
void ToolkitExtensions::registerAll(ClassRegistry& registry) {
    registry.add<ScrollView>("ScrollView");
    registry.add<StackView>("StackView");
    registry.add<TableView>("TableView");
    registry.add<TableViewCell>("TableViewCell");
    registry.add<TextField>("TextField");
    registry.add<TextView>("TextView");
    registry.add<Toolbar>("Toolbar");
    registry.add<Slider>("Slider");
    registry.add<StarRatingView>("StarRatingView");
    registry.add<AnimationView>("AnimationView");
    registerLayoutProperties();
    registerStackProperties();
    registerScrollAndTableProperties();
    registerTextProperties();
    registerControlProperties();
}

}  // namespace velk::ui
