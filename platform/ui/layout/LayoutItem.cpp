#include <velk/ui/layout/LayoutItem.hpp>

namespace velk::ui {

LayoutItem::LayoutItem() : reference_(std::make_shared<LayoutItemReference>(LayoutItemReference{this})) {}

LayoutItem::~LayoutItem() { reference_->item = nullptr; }

const LayoutItem::Variables& LayoutItem::layoutVariables() const {
    // Unnamed: reports describe constraints through their items, not through these.
    if (!variables_) variables_ = std::make_unique<Variables>();
    return *variables_;
}

}  // namespace velk::ui
