/*
 * Lays its arranged subviews end to end along one axis by building layout constraints between them
 * and the stack or its margins guide. Setters only mark the arrangement dirty and request layout.
 * prepareConstraintsForLayout rebuilds when the arrangement is dirty or when any arranged view's
 * hidden state differs from the last build. Each rebuild replaces every constraint the stack added
 * before, kept in managed_, with a fresh set. Hidden views get no constraints, so their neighbours
 * close the gap. The arranged list is a subset of the subviews: removing a subview also drops it
 * from the list, while dropping a view from the list leaves it as a subview.
 */
#include <velk/ui/StackView.hpp>
#include <velk/ui/InterfaceClass.hpp>
#include <velk/ui/InterfaceConstraints.hpp>

#include <algorithm>

namespace velk::ui {

namespace {

// Below the fitting level: just enough to pull the stack tight round its widest (or tallest) view.
constexpr double kHugPriority = kLayoutPriorityFittingSizeLevel - 1;

// The anchors of one axis, so one routine builds rows and columns alike.
struct AxisAnchors {
    // Horizontally start and end are the leading and trailing anchors, and vertically they are top
    // and bottom.
    LayoutAnchor start, end, center, size;
};

AxisAnchors anchorsOf(const LayoutItem& item, LayoutAxis axis) {
    if (axis == LayoutAxis::horizontal) {
        return {item.leadingAnchor(), item.trailingAnchor(), item.centerXAnchor(), item.widthAnchor()};
    }
    return {item.topAnchor(), item.bottomAnchor(), item.centerYAnchor(), item.heightAnchor()};
}

LayoutAxis crossOf(LayoutAxis axis) {
    return axis == LayoutAxis::horizontal ? LayoutAxis::vertical : LayoutAxis::horizontal;
}

// The multiplier is always 1, so each constraint reads a (relation) b + constant, required unless
// a priority is given.
std::shared_ptr<LayoutConstraint> relate(const LayoutAnchor& a, LayoutRelation relation, const LayoutAnchor& b,
                                         double constant = 0, double priority = kLayoutPriorityRequired) {
    auto constraint = std::make_shared<LayoutConstraint>(a, relation, b, 1, constant);
    constraint->setPriority(priority);
    return constraint;
}

}  // namespace

// Margins start as default-constructed insets, so margin-relative arrangement only differs once
// margins are set.
StackView::StackView() { setLayoutMargins({}); }

StackView::StackView(const std::vector<std::shared_ptr<View>>& arrangedSubviews) : StackView() {
    for (const auto& view : arrangedSubviews) addArrangedSubview(view);
}

void StackView::addArrangedSubview(const std::shared_ptr<View>& view) { insertArrangedSubview(view, arranged_.size()); }

void StackView::insertArrangedSubview(const std::shared_ptr<View>& view, std::size_t index) {
    // Re-inserting an arranged view moves it, and its old entry is removed first. Example: [A, B,
    // C] with A inserted at 2 becomes [B, C] and then [B, C, A].
    auto found = std::find(arranged_.begin(), arranged_.end(), view);
    if (found != arranged_.end()) arranged_.erase(found);
    // An index past the end appends.
    arranged_.insert(arranged_.begin() + static_cast<long>(std::min(index, arranged_.size())), view);
    // Constraints from an autoresizing mask would fight the constraints the stack builds.
    view->setTranslatesAutoresizingMaskIntoConstraints(false);
    // A view that is already a direct child is not added again.
    if (view->superviewPtr() != this) addSubview(view);
    invalidateArrangement();
}

void StackView::removeArrangedSubview(const View* view) {
    auto found = std::find_if(arranged_.begin(), arranged_.end(), [view](const auto& v) { return v.get() == view; });
    // A view that is not arranged is ignored.
    if (found == arranged_.end()) return;
    arranged_.erase(found);
    invalidateArrangement();
}

void StackView::willRemoveSubview(View& subview) {
    // Dropping the subview from the arranged list as well means the next rebuild builds no
    // constraints against a view that is leaving.
    View::willRemoveSubview(subview);
    removeArrangedSubview(&subview);
}

void StackView::setAxis(LayoutAxis axis) {
    axis_ = axis;
    invalidateArrangement();
}

void StackView::setSpacing(double spacing) {
    spacing_ = spacing;
    invalidateArrangement();
}

void StackView::setAlignment(Alignment alignment) {
    alignment_ = alignment;
    invalidateArrangement();
}

void StackView::setDistribution(Distribution distribution) {
    distribution_ = distribution;
    invalidateArrangement();
}

void StackView::setLayoutMarginsRelativeArrangement(bool relative) {
    marginsRelative_ = relative;
    invalidateArrangement();
}

void StackView::invalidateArrangement() {
    dirty_ = true;
    setNeedsLayout();
}

std::vector<bool> StackView::visibility() const {
    std::vector<bool> visible;
    visible.reserve(arranged_.size());
    for (const auto& view : arranged_) visible.push_back(!view->isHidden());
    return visible;
}

gfx::Size StackView::sizeThatFits(gfx::Size) const {
    // The proposed size is ignored. systemLayoutSizeFitting is non-const, hence the cast, and {0,
    // 0} asks for the most compact size the constraints allow.
    return const_cast<StackView&>(*this).systemLayoutSizeFitting({0, 0});
}

void StackView::prepareConstraintsForLayout() {
    // A view shown or hidden since the last pass changes the arrangement as well.
    std::vector<bool> visible = visibility();
    // Skips the rebuild when nothing changed, keeping the existing constraints.
    if (!dirty_ && visible == builtVisibility_) return;
    builtVisibility_ = std::move(visible);
    dirty_ = false;
    rebuild();
}

void StackView::rebuild() {
    // Only constraints this stack built are removed; constraints added elsewhere stay.
    removeConstraints(managed_);
    managed_.clear();
    // The stack's edges come from its margins guide when margin-relative, otherwise from the stack
    // itself.
    const LayoutItem& box = marginsRelative_ ? static_cast<const LayoutItem&>(layoutMarginsGuide()) : *this;
    AxisAnchors along = anchorsOf(box, axis_);
    AxisAnchors across = anchorsOf(box, crossOf(axis_));
    View* previous = nullptr;
    View* first = nullptr;
    for (std::size_t i = 0; i < arranged_.size(); ++i) {
        // Indices match arranged_ because rebuild runs right after builtVisibility_ was taken from
        // that same list.
        if (!builtVisibility_[i]) continue;
        View& view = *arranged_[i];
        AxisAnchors own = anchorsOf(view, axis_);
        AxisAnchors cross = anchorsOf(view, crossOf(axis_));
        if (previous) {
            // Each visible view starts one spacing after the previous visible view ends. Example:
            // spacing 8 gives B.start = A.end + 8.
            managed_.push_back(relate(own.start, LayoutRelation::equal, anchorsOf(*previous, axis_).end, spacing_));
        } else {
            managed_.push_back(relate(own.start, LayoutRelation::equal, along.start));
            first = &view;
        }
        // fillEqually ties each later view's length to the first visible view's. Together with the
        // end pins and spacing this splits the length evenly. Example: length 300, three views and
        // spacing 10 give (300 − 20) / 3 ≈ 93.33 each.
        if (distribution_ == Distribution::fillEqually && first != &view) {
            managed_.push_back(relate(own.size, LayoutRelation::equal, anchorsOf(*first, axis_).size));
        }
        switch (alignment_) {
        // fill pins both cross edges, so every view takes the stack's full cross size.
        case Alignment::fill:
            managed_.push_back(relate(cross.start, LayoutRelation::equal, across.start));
            managed_.push_back(relate(cross.end, LayoutRelation::equal, across.end));
            break;
        case Alignment::leading:
            managed_.push_back(relate(cross.start, LayoutRelation::equal, across.start));
            // The end may not pass the stack's end, and the weak equal closes the gap only when
            // nothing stronger decides the stack's cross size.
            managed_.push_back(relate(cross.end, LayoutRelation::lessThanOrEqual, across.end));
            managed_.push_back(relate(cross.end, LayoutRelation::equal, across.end, 0, kHugPriority));
            break;
        case Alignment::center:
            managed_.push_back(relate(cross.center, LayoutRelation::equal, across.center));
            // With the centres tied, keeping the start inside also keeps the end inside; the weak
            // equal again hugs the largest view.
            managed_.push_back(relate(cross.start, LayoutRelation::greaterThanOrEqual, across.start));
            managed_.push_back(relate(cross.start, LayoutRelation::equal, across.start, 0, kHugPriority));
            break;
        case Alignment::trailing:
            // Mirror of leading: the end is pinned and the start is held inside and weakly hugged.
            managed_.push_back(relate(cross.end, LayoutRelation::equal, across.end));
            managed_.push_back(relate(cross.start, LayoutRelation::greaterThanOrEqual, across.start));
            managed_.push_back(relate(cross.start, LayoutRelation::equal, across.start, 0, kHugPriority));
            break;
        }
        previous = &view;
    }
    // The last visible view's end meets the stack's end. With no visible view, no constraints are
    // built at all.
    if (previous) managed_.push_back(relate(anchorsOf(*previous, axis_).end, LayoutRelation::equal, along.end));
    // Stored in managed_ so the next rebuild can remove exactly these.
    addConstraints(managed_);
}

void StackView::describe(InterfaceClass<StackView>& c) {
    using A = Alignment;
    using D = Distribution;
    c.property("axis", &StackView::setAxis, InterfaceConstraints::axes());
    c.property("spacing", &StackView::setSpacing);
    c.property("alignment", &StackView::setAlignment,
               {{"fill", A::fill}, {"leading", A::leading}, {"top", A::top}, {"center", A::center}, {"trailing", A::trailing},
                {"bottom", A::bottom}});
    c.property("distribution", &StackView::setDistribution, {{"fill", D::fill}, {"fillEqually", D::fillEqually}});
    c.property("layoutMarginsRelativeArrangement", &StackView::setLayoutMarginsRelativeArrangement);
    // true arranges every subview in order; a list of ids arranges those.
    c.property("arrangedSubviews", [](StackView& s, const base::Value& x, InterfaceContext& ctx, const std::string&) {
        if (!x.is_boolean() && !x.is_array()) ctx.fail("\"arrangedSubviews\" must be true or a list of ids");
        // The lambda keeps the stack alive through a shared pointer but holds ctx by reference, so
        // the context must still exist when the deferred step runs.
        ctx.defer([x, stack = std::static_pointer_cast<StackView>(s.sharedView()), &ctx] {
            if (x.is_boolean()) {
                if (x.get<bool>()) {
                    // Iterates over a copy so changes to the subview list while arranging cannot
                    // disturb the loop. A value of false arranges nothing.
                    for (const auto& sub : std::vector<std::shared_ptr<View>>(stack->subviews())) stack->addArrangedSubview(sub);
                }
                return;
            }
            for (const auto& id : x) {
                // Each id is resolved through the context, and anything that is not a View is
                // reported through ctx.fail.
                auto view = std::dynamic_pointer_cast<View>(ctx.object(InterfaceValue::text(id, ctx, "arrangedSubviews")));
                if (!view) ctx.fail("\"arrangedSubviews\" names something that is no view");
                // A named view that is not yet a subview becomes one through addArrangedSubview.
                stack->addArrangedSubview(view);
            }
        });
    });
}

}  // namespace velk::ui
