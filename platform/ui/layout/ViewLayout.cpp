/*
 * Gives a view its part in constraint layout: it holds the constraints it owns, its hugging and
 * compression-resistance priorities per axis, its lazily made safe-area and margins guides, and
 * its effective margins. Every change to these marks the view as needing layout. Ownership goes
 * both ways: hold and release keep the constraint list and each constraint's owner in step. The
 * first ViewLayout built installs the constraint engine factory, and fitting sizes go to that
 * engine.
 */
#include <velk/ui/layout/ViewLayout.hpp>

#include <algorithm>
#include <cstdio>

#include <velk/ui/View.hpp>
#include <velk/ui/layout/ConstraintLayoutEngine.hpp>
#include <velk/ui/layout/LayoutConstraint.hpp>
#include <velk/ui/layout/LayoutGuide.hpp>

namespace velk::ui {

ViewLayout::ViewLayout() {
    // Every tree solves its constraints with our engine unless the host installed another first.
    static const bool registered = [] {
        if (!LayoutEngine::make()) LayoutEngine::setFactory([] { return std::make_shared<ConstraintLayoutEngine>(); });
        return true;
    }();
    (void)registered;
}

ViewLayout::~ViewLayout() {
    // Constraints can outlive this view through other shared pointers, so each one loses its owner
    // here instead of keeping a pointer to a destroyed view.
    for (auto& constraint : constraints_) constraint->setOwner(nullptr);
}

// Relies on every ViewLayout being the base of a View; the const_cast lets const members reach the
// view.
View& ViewLayout::view() const { return static_cast<View&>(const_cast<ViewLayout&>(*this)); }

View* ViewLayout::layoutOwnerView() const { return &view(); }

std::string ViewLayout::layoutDescription() const {
    char address[32];
    std::snprintf(address, sizeof address, "%p", static_cast<const void*>(this));
    const View& v = view();
    // Appended piece by piece: GCC 12 misreads chains of operator+ on temporaries (-Wrestrict).
    std::string text = "<";
    text.append(v.className()).append(" ").append(address);
    // The identifier is added in quotes only when it is set, giving for example <Button 0x1234
    // 'login'>.
    if (!v.accessibilityIdentifier().empty()) text.append(" '").append(v.accessibilityIdentifier()).append("'");
    return text.append(">");
}

void ViewLayout::addConstraint(const std::shared_ptr<LayoutConstraint>& constraint) {
    // A null constraint, or one this view already owns, is ignored, so the list never holds it
    // twice. An active constraint is switched off first and then held here.
    if (!constraint || constraint->ownerView() == &view()) return;
    if (constraint->isActive()) constraint->setActive(false);
    hold(constraint);
}

void ViewLayout::addConstraints(const std::vector<std::shared_ptr<LayoutConstraint>>& constraints) {
    for (const auto& constraint : constraints) addConstraint(constraint);
}

void ViewLayout::removeConstraint(const std::shared_ptr<LayoutConstraint>& constraint) {
    // Only constraints owned by this view are released; any other is ignored.
    if (constraint && constraint->ownerView() == &view()) release(*constraint);
}

void ViewLayout::removeConstraints(const std::vector<std::shared_ptr<LayoutConstraint>>& constraints) {
    for (const auto& constraint : constraints) removeConstraint(constraint);
}

void ViewLayout::hold(const std::shared_ptr<LayoutConstraint>& constraint) {
    constraints_.push_back(constraint);
    constraint->setOwner(layoutReference());
    view().setNeedsLayout();
}

void ViewLayout::release(const LayoutConstraint& constraint) {
    auto it = std::find_if(constraints_.begin(), constraints_.end(),
                           [&](const auto& held) { return held.get() == &constraint; });
    if (it == constraints_.end()) return;
    // Erasing may drop the last reference, so this copy keeps the constraint alive until its owner
    // is cleared.
    auto keep = *it;  // the list may hold the last reference
    constraints_.erase(it);
    keep->setOwner(nullptr);
    view().setNeedsLayout();
}

void ViewLayout::setContentHuggingPriority(double priority, LayoutAxis axis) {
    // index maps horizontal to 0 and vertical to 1.
    hugging_[index(axis)] = priority;
    view().setNeedsLayout();
}

void ViewLayout::setContentCompressionResistancePriority(double priority, LayoutAxis axis) {
    compression_[index(axis)] = priority;
    view().setNeedsLayout();
}

LayoutGuide& ViewLayout::safeAreaLayoutGuide() const {
    // Built on first use. The mutable member lets a const method create it, and the reference
    // stays valid as long as this ViewLayout lives.
    if (!safeAreaGuide_) safeAreaGuide_ = std::make_unique<LayoutGuide>(view(), LayoutGuide::Kind::safeArea);
    return *safeAreaGuide_;
}

LayoutGuide& ViewLayout::layoutMarginsGuide() const {
    if (!marginsGuide_) marginsGuide_ = std::make_unique<LayoutGuide>(view(), LayoutGuide::Kind::layoutMargins);
    return *marginsGuide_;
}

void ViewLayout::setInsetsLayoutMarginsFromSafeArea(bool insets) {
    insetsLayoutMarginsFromSafeArea_ = insets;
    view().setNeedsLayout();
}

gfx::EdgeInsets ViewLayout::effectiveLayoutMargins() const {
    gfx::EdgeInsets margins = view().layoutMargins();
    if (!insetsLayoutMarginsFromSafeArea_) return margins;
    gfx::EdgeInsets safe = view().safeAreaInsets();
    // Each edge takes the larger inset. For example, margins top 8 and left 16 with safe insets
    // top 44 and left 0 give top 44 and left 16.
    return {std::max(margins.top, safe.top), std::max(margins.left, safe.left), std::max(margins.bottom, safe.bottom),
            std::max(margins.right, safe.right)};
}

gfx::Size ViewLayout::systemLayoutSizeFitting(gfx::Size target, double horizontalPriority, double verticalPriority) {
    return ConstraintLayoutEngine::fittingSize(view(), target, horizontalPriority, verticalPriority);
}

}  // namespace velk::ui
