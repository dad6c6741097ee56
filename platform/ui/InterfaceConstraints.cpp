/*
 * Reads a node's "constraints" list into layout constraints, and axis-priority maps into pairs.
 * Each entry names a first item and attribute, an optional second item and attribute, a relation,
 * a constant, a multiplier, a priority and an identifier. References are resolved through the
 * loader's context, and any malformed entry stops the load through the context's failure. One
 * node's constraints are built and activated together, in work deferred until every node of the
 * file exists.
 */
#include <velk/ui/InterfaceConstraints.hpp>

#include <map>
#include <optional>

#include <velk/ui/InterfaceLoader.hpp>
#include <velk/ui/InterfaceValue.hpp>
#include <velk/ui/ScrollView.hpp>
#include <velk/ui/View.hpp>
#include <velk/ui/layout/LayoutConstraint.hpp>

namespace velk::ui {

namespace {

using V = InterfaceValue;

const std::map<std::string, LayoutAttribute>& attributes() {
    static const std::map<std::string, LayoutAttribute> names = {
        {"left", LayoutAttribute::left},       {"right", LayoutAttribute::right},       {"top", LayoutAttribute::top},
        {"bottom", LayoutAttribute::bottom},   {"leading", LayoutAttribute::leading},   {"trailing", LayoutAttribute::trailing},
        {"width", LayoutAttribute::width},     {"height", LayoutAttribute::height},     {"centerX", LayoutAttribute::centerX},
        {"centerY", LayoutAttribute::centerY},
    };
    return names;
}

const std::map<std::string, LayoutRelation>& relations() {
    static const std::map<std::string, LayoutRelation> names = {
        {"==", LayoutRelation::equal}, {"<=", LayoutRelation::lessThanOrEqual}, {">=", LayoutRelation::greaterThanOrEqual}};
    return names;
}

// Attributes may only be related within one kind: positions across, positions down, or sizes.
enum class AnchorKind { horizontal, vertical, dimension };

// left, right, leading, trailing and centerX fall to the default and count as horizontal.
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
LayoutItem& resolve(const std::string& reference, View& self, InterfaceContext& c) {
    // Splits at the first dot, so "header.safeArea" gives base "header" and guide "safeArea". With
    // no dot the guide is empty and the view itself is the item.
    std::string base = reference.substr(0, reference.find('.'));
    std::string guide = reference.find('.') == std::string::npos ? "" : reference.substr(reference.find('.') + 1);
    View* view = nullptr;
    if (base == "self") {
        view = &self;
    } else if (base == "superview") {
        view = self.superviewPtr();
        if (!view) c.fail("a constraint names the superview of a view that has none");
    } else {
        // "owner" and ids both go through the context, which answers the file's owner or the
        // object registered under that id.
        view = dynamic_cast<View*>(c.object(base).get());
        if (!view) c.fail("a constraint names \"" + base + "\", which is no view");
    }
    if (guide.empty()) return *view;
    if (guide == "safeArea") return view->safeAreaLayoutGuide();
    if (guide == "margins") return view->layoutMarginsGuide();
    // The content and frame guides exist only on scroll views; on any other view those suffixes
    // reach the unknown-guide failure.
    auto* scroll = dynamic_cast<ScrollView*>(view);
    if (scroll && guide == "content") return scroll->contentLayoutGuide();
    if (scroll && guide == "frame") return scroll->frameLayoutGuide();
    c.fail("a constraint names the unknown guide \"" + reference + "\"");
}

std::shared_ptr<LayoutConstraint> makeConstraint(const base::Value& entry, View& self, InterfaceContext& c) {
    if (!entry.is_object()) c.fail("each of \"constraints\" must be an object");
    auto attribute = V::named(attributes(), entry.value("attribute", base::Value()), c, "attribute");
    LayoutItem& item = resolve(base::textOr(entry, "item", "self"), self, c);
    // Defaults when absent: item "self", relation equal, constant 0.
    auto relation = entry.contains("relation") ? V::named(relations(), entry["relation"], c, "relation") : LayoutRelation::equal;
    double constant = entry.contains("constant") ? V::number(entry["constant"], c, "constant") : 0;
    std::optional<LayoutAnchor> second;
    // With no second anchor the multiplier stays 0 and the attribute is held against the constant
    // alone. With one, the multiplier defaults to 1.
    double multiplier = 0;
    if (entry.contains("to")) {
        LayoutItem& to = resolve(V::text(entry["to"], c, "to"), self, c);
        // toAttribute defaults to attribute, so {"attribute": "top", "to": "header"} ties this top
        // to header's top.
        auto toAttribute = entry.contains("toAttribute") ? V::named(attributes(), entry["toAttribute"], c, "toAttribute") : attribute;
        // For example, "top" against "width" fails here, as vertical differs from dimension.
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

}  // namespace

// Only the list's shape is checked now; the entries are read when the deferred work runs.
void InterfaceConstraints::add(View& view, const base::Value& list, InterfaceContext& context) {
    if (!list.is_array()) context.fail("\"constraints\" must be a list");
    // Other nodes of the file may not exist yet.
    context.defer([list, self = view.sharedView(), &context] {
        std::vector<std::shared_ptr<LayoutConstraint>> made;
        for (const auto& entry : list) made.push_back(makeConstraint(entry, *self, context));
        // All entries are parsed first and activated in one batch, so an entry that fails throws
        // before any of this node's constraints is active.
        LayoutConstraint::activate(made);
    });
}

// One pair per key: the key is read as an axis name and the value as a number, both reported under
// the given key on failure.
std::vector<std::pair<LayoutAxis, double>> InterfaceConstraints::axisPriorities(const base::Value& value,
                                                                                const InterfaceContext& context,
                                                                                const std::string& key) {
    if (!value.is_object()) context.fail("\"" + key + "\" must map axes to priorities");
    std::vector<std::pair<LayoutAxis, double>> priorities;
    for (const auto& [axis, priority] : value.items())
        priorities.emplace_back(V::named(axes(), base::Value(axis), context, key), V::number(priority, context, key));
    return priorities;
}

// The axis names axisPriorities accepts.
const std::map<std::string, LayoutAxis>& InterfaceConstraints::axes() {
    static const std::map<std::string, LayoutAxis> names = {{"horizontal", LayoutAxis::horizontal},
                                                            {"vertical", LayoutAxis::vertical}};
    return names;
}

}  // namespace velk::ui
