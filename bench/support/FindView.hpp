#pragma once
#include <memory>
#include <string>

#include <velk/ui/View.hpp>

namespace velk::bench {

// The first view in `view`'s tree, itself included, with the accessibility identifier.
inline std::shared_ptr<ui::View> findIdentified(const std::shared_ptr<ui::View>& view, const std::string& identifier) {
    if (view->accessibilityIdentifier() == identifier) return view;
    for (const auto& sub : view->subviews()) {
        if (auto found = findIdentified(sub, identifier)) return found;
    }
    return nullptr;
}

}  // namespace velk::bench
