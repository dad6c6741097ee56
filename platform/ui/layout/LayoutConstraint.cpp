/*
 * Implements constraints between anchors. Changing the constant or priority marks the owning view
 * for layout. Activation places a constraint on the nearest common ancestor of its items' views,
 * while deactivation hands it to the view currently holding it. Descriptions render the constraint
 * as readable text.
 */
#include <velk/ui/layout/LayoutConstraint.hpp>

#include <algorithm>
#include <cmath>
#include <cstdio>

#include <velk/base/Console.hpp>
#include <velk/ui/View.hpp>
#include <velk/ui/layout/LayoutItem.hpp>

namespace velk::ui {

namespace {

const char* attributeName(LayoutAttribute attribute) {
    static constexpr const char* kNames[] = {"left",  "right", "top",    "bottom",  "leading",
                                             "trailing", "width", "height", "centerX", "centerY"};
    // Indexed by the enumeration's value, so this list must follow the declaration order of
    // LayoutAttribute.
    return kNames[static_cast<int>(attribute)];
}

std::string number(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", value);
    return text;
}

std::string anchorText(const LayoutAnchor& anchor) {
    LayoutItem* item = anchor.item();
    return (item ? item->layoutDescription() : std::string("<gone>")) + "." + attributeName(anchor.attribute());
}

// The nearest view holding both, or none when they are in different trees.
View* commonAncestor(View* a, View* b) {
    // With no second view, the first view alone holds the constraint; otherwise the answer is the
    // first of a's ancestors, starting at a, that contains b.
    if (!b) return a;
    for (View* v = a; v; v = v->superviewPtr()) {
        if (b->isDescendantOf(v)) return v;
    }
    return nullptr;
}

}  // namespace

std::shared_ptr<LayoutConstraint> LayoutAnchor::makeConstraint(LayoutRelation relation, const LayoutAnchor* other,
                                                               double multiplier, double constant) const {
    return std::make_shared<LayoutConstraint>(*this, relation, other ? std::optional<LayoutAnchor>(*other) : std::nullopt,
                                              multiplier, constant);
}

LayoutConstraint::LayoutConstraint(LayoutAnchor first, LayoutRelation relation, std::optional<LayoutAnchor> second,
                                   double multiplier, double constant)
    : first_(std::move(first)), relation_(relation), second_(std::move(second)), multiplier_(multiplier),
      constant_(constant) {}

void LayoutConstraint::activate(const std::vector<std::shared_ptr<LayoutConstraint>>& constraints) {
    for (const auto& constraint : constraints) constraint->setActive(true);
}

void LayoutConstraint::deactivate(const std::vector<std::shared_ptr<LayoutConstraint>>& constraints) {
    for (const auto& constraint : constraints) constraint->setActive(false);
}

View* LayoutConstraint::ownerView() const {
    return owner_ && owner_->item ? owner_->item->layoutOwnerView() : nullptr;
}

void LayoutConstraint::ownerNeedsLayout() const {
    if (View* owner = ownerView()) owner->setNeedsLayout();
}

void LayoutConstraint::setConstant(double constant) {
    // Equal values return early, so setting the same constant asks for no layout.
    if (constant == constant_) return;
    constant_ = constant;
    ownerNeedsLayout();
}

void LayoutConstraint::setPriority(double priority) {
    // Clamped to between 1 and required: 0 becomes 1, and anything above required becomes
    // required.
    priority = std::clamp(priority, 1.0, kLayoutPriorityRequired);
    if (priority == priority_) return;
    priority_ = priority;
    ownerNeedsLayout();
}

void LayoutConstraint::setActive(bool active) {
    if (active == isActive()) return;
    if (!active) {
        static_cast<ViewLayout*>(ownerView())->release(*this);
        return;
    }
    LayoutItem* first = firstItem();
    LayoutItem* second = secondItem();
    View* owner = first ? commonAncestor(first->layoutOwnerView(), second ? second->layoutOwnerView() : nullptr) : nullptr;
    // A second anchor whose item is gone fails like items in different trees: the constraint stays
    // inactive and an error goes to the console.
    if (!owner || (second_ && !second)) {
        base::console().error("Unable to activate constraint " + description() +
                              ": its items have no common ancestor. Do they share a view tree?");
        return;
    }
    static_cast<ViewLayout*>(owner)->hold(std::static_pointer_cast<LayoutConstraint>(shared_from_this()));
}

std::string LayoutConstraint::description() const {
    // Indexed by the relation's value, in the order less-or-equal, equal, greater-or-equal.
    static constexpr const char* kRelations[] = {" <= ", " == ", " >= "};
    std::string text = anchorText(first_) + kRelations[static_cast<int>(relation_)];
    if (second_) {
        text += anchorText(*second_);
        if (multiplier_ != 1) text += " * " + number(multiplier_);
        // Negative constants print as a subtraction, as in a.left == b.right - 8. A priority below
        // required appends @ and its value, and a set identifier is quoted in front.
        if (constant_ != 0) text += (constant_ < 0 ? " - " : " + ") + number(std::abs(constant_));
    } else {
        text += number(constant_);
    }
    if (priority_ < kLayoutPriorityRequired) text += " @" + number(priority_);
    if (!identifier_.empty()) text = "'" + identifier_ + "' " + text;
    return text;
}

}  // namespace velk::ui
