/*
 * Works out a layout guide's rectangle and description from the view it was made for. That view is
 * reached through its layout reference, so a destroyed owner gives empty insets, an empty frame
 * and "<gone>" instead of a dangling pointer.
 */
#include <velk/ui/layout/LayoutGuide.hpp>

#include <velk/ui/ScrollView.hpp>
#include <velk/ui/View.hpp>

namespace velk::ui {

LayoutGuide::LayoutGuide(const View& owner, Kind kind) : owner_(owner.layoutReference()), kind_(kind) {}

View* LayoutGuide::owningView() const { return owner_->item ? owner_->item->layoutOwnerView() : nullptr; }

gfx::EdgeInsets LayoutGuide::insets() const {
    View* owner = owningView();
    if (!owner) return {};
    switch (kind_) {
    case Kind::safeArea: return owner->safeAreaInsets();
    case Kind::layoutMargins: return owner->effectiveLayoutMargins();
    // Scroll guides have no insets: scrollContent builds its frame from the content size, and
    // scrollFrame falls through to the owner's full bounds.
    case Kind::scrollContent:
    case Kind::scrollFrame: break;
    }
    return {};
}

gfx::Rect LayoutGuide::layoutFrame() const {
    View* owner = owningView();
    if (!owner) return {};
    if (kind_ == Kind::scrollContent) {
        auto* scroll = dynamic_cast<ScrollView*>(owner);
        return {{0, 0}, scroll ? scroll->contentSize() : gfx::Size{}};
    }
    return owner->bounds().inset(insets());
}

std::string LayoutGuide::layoutDescription() const {
    static constexpr const char* kNames[] = {"safeAreaLayoutGuide", "layoutMarginsGuide", "contentLayoutGuide",
                                             "frameLayoutGuide"};
    View* owner = owningView();
    return (owner ? owner->layoutDescription() : std::string("<gone>")) + "." + kNames[static_cast<int>(kind_)];
}

}  // namespace velk::ui
