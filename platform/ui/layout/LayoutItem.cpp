#include "ui/layout/LayoutItem.hpp"

namespace velk::ui {

LayoutItem::LayoutItem() : reference_(std::make_shared<LayoutItemReference>(LayoutItemReference{this})) {}

LayoutItem::~LayoutItem() { reference_->item = nullptr; }

const LayoutItem::Variables& LayoutItem::layoutVariables() const {
    if (!variables_) {
        std::string name = layoutDescription();
        variables_ = std::make_unique<Variables>(Variables{layout::Variable(name + ".left"), layout::Variable(name + ".top"),
                                                           layout::Variable(name + ".width"),
                                                           layout::Variable(name + ".height")});
    }
    return *variables_;
}

}  // namespace velk::ui
