/*
 * Builds common constraint sets, and every function ends in activated, which gives each new
 * constraint one priority and activates them together before returning them. Before activation,
 * each function that constrains a view calls setTranslatesAutoresizingMaskIntoConstraints(false)
 * on that view.
 */
#include <velk/ui/layout/LayoutHelper.hpp>

#include <velk/ui/View.hpp>

namespace velk::ui {

namespace {

// The priority is set before activation, so each constraint enters the layout already at that
// level.
LayoutHelper::Constraints activated(LayoutHelper::Constraints constraints, double priority) {
    for (auto& constraint : constraints) constraint->setPriority(priority);
    LayoutConstraint::activate(constraints);
    return constraints;
}

}  // namespace

LayoutHelper::Constraints LayoutHelper::pinEdgesToSuperview(View& view, const gfx::EdgeInsets& insets,
                                                            std::optional<Edge> excluding, double priority,
                                                            bool usingSafeArea) {
    // With no superview there is nothing to pin to, so the view, including its translation flag,
    // is left untouched.
    View* superview = view.superviewPtr();
    if (!superview) return {};
    if (usingSafeArea) return pinEdges(view, superview->safeAreaLayoutGuide(), insets, excluding, priority);
    return pinEdges(view, *superview, insets, excluding, priority);
}

LayoutHelper::Constraints LayoutHelper::pinEdges(View& view, const LayoutItem& to, const gfx::EdgeInsets& insets,
                                                 std::optional<Edge> excluding, double priority) {
    view.setTranslatesAutoresizingMaskIntoConstraints(false);
    Constraints made;
    // An empty optional never equals an Edge, so with nothing excluded all four edges are made.
    // Bottom and trailing take negated insets to stay inward: an inset of 8 puts the bottom at
    // to.bottom - 8.
    if (excluding != Edge::top) made.push_back(view.topAnchor().constraintEqualTo(to.topAnchor(), insets.top));
    if (excluding != Edge::leading) {
        made.push_back(view.leadingAnchor().constraintEqualTo(to.leadingAnchor(), insets.left));
    }
    if (excluding != Edge::bottom) {
        made.push_back(view.bottomAnchor().constraintEqualTo(to.bottomAnchor(), -insets.bottom));
    }
    if (excluding != Edge::trailing) {
        made.push_back(view.trailingAnchor().constraintEqualTo(to.trailingAnchor(), -insets.right));
    }
    return activated(std::move(made), priority);
}

LayoutHelper::Constraints LayoutHelper::stackTopToBottom(const std::vector<View*>& views, double spacing) {
    Constraints made;
    // The loop starts at 1, so the first view keeps its placement and its translation flag; fewer
    // than two views produce no constraints.
    for (std::size_t i = 1; i < views.size(); ++i) {
        views[i]->setTranslatesAutoresizingMaskIntoConstraints(false);
        made.push_back(views[i]->topAnchor().constraintEqualTo(views[i - 1]->bottomAnchor(), spacing));
    }
    return activated(std::move(made), kLayoutPriorityRequired);
}

LayoutHelper::Constraints LayoutHelper::setSize(View& view, gfx::Size size) {
    // Each call activates its own constraint: the width first, then the height.
    return {setWidth(view, size.width), setHeight(view, size.height)};
}

std::shared_ptr<LayoutConstraint> LayoutHelper::setWidth(View& view, double width) {
    view.setTranslatesAutoresizingMaskIntoConstraints(false);
    return activated({view.widthAnchor().constraintEqualToConstant(width)}, kLayoutPriorityRequired).front();
}

std::shared_ptr<LayoutConstraint> LayoutHelper::setHeight(View& view, double height) {
    view.setTranslatesAutoresizingMaskIntoConstraints(false);
    return activated({view.heightAnchor().constraintEqualToConstant(height)}, kLayoutPriorityRequired).front();
}

LayoutHelper::Constraints LayoutHelper::centerIn(View& view, const LayoutItem& in) {
    view.setTranslatesAutoresizingMaskIntoConstraints(false);
    // Both centres are made equal with no offset, at required priority.
    return activated({view.centerXAnchor().constraintEqualTo(in.centerXAnchor()),
                      view.centerYAnchor().constraintEqualTo(in.centerYAnchor())},
                     kLayoutPriorityRequired);
}

}  // namespace velk::ui
