#pragma once
#include <memory>
#include <optional>
#include <vector>

#include <velk/gfx/Geometry.hpp>
#include <velk/ui/layout/LayoutConstraint.hpp>

namespace velk::ui {

class LayoutItem;
class View;

// Short forms for the constraints screens make most: pinning edges, stacking, fixed sizes. Every
// function activates what it makes, switches the constrained view to constraint placement and
// returns the constraints (edges in the order top, leading, bottom, trailing).
class LayoutHelper {
public:
    enum class Edge { top, leading, bottom, trailing };
    using Constraints = std::vector<std::shared_ptr<LayoutConstraint>>;

    // The view's edges to its superview's (or the superview's safe area), inset inwards, one edge
    // optionally left out. Nothing when the view has no superview.
    static Constraints pinEdgesToSuperview(View& view, const gfx::EdgeInsets& insets = {},
                                           std::optional<Edge> excluding = std::nullopt,
                                           double priority = kLayoutPriorityRequired, bool usingSafeArea = false);
    // The view's edges to another view's or guide's, inset inwards.
    static Constraints pinEdges(View& view, const LayoutItem& to, const gfx::EdgeInsets& insets = {},
                                std::optional<Edge> excluding = std::nullopt, double priority = kLayoutPriorityRequired);
    // Each view's top below the previous one's bottom, `spacing` apart.
    static Constraints stackTopToBottom(const std::vector<View*>& views, double spacing = 0);
    static Constraints setSize(View& view, gfx::Size size);
    static std::shared_ptr<LayoutConstraint> setWidth(View& view, double width);
    static std::shared_ptr<LayoutConstraint> setHeight(View& view, double height);
    static Constraints centerIn(View& view, const LayoutItem& in);
};

}  // namespace velk::ui
