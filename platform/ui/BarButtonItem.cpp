/*
 * Builds toolbar items, either from a system kind that fills in the title and style for done and
 * cancel or from an explicit title, and forwards taps to a weakly held target.
 */
#include <velk/ui/BarButtonItem.hpp>

namespace velk::ui {

BarButtonItem::BarButtonItem(SystemItem item, const std::shared_ptr<base::Object>& target, std::string action)
    : systemItem_(item), target_(target), action_(std::move(action)) {
    if (item == SystemItem::done) {
        title_ = "Done";
        style_ = Style::done;
    } else if (item == SystemItem::cancel) {
        title_ = "Cancel";
    }
}

BarButtonItem::BarButtonItem(std::string title, Style style, const std::shared_ptr<base::Object>& target,
                             std::string action)
    : title_(std::move(title)), style_(style), target_(target), action_(std::move(action)) {}

void BarButtonItem::trigger() {
    // Disabled items and items with no action ignore taps, so spaces built without an action never
    // reach a target.
    if (!enabled_ || action_.empty()) return;
    // The weak target is locked only for the call; once it is gone, the tap is dropped.
    if (auto target = target_.lock()) target->perform(action_, shared_from_this());
}

}  // namespace velk::ui
