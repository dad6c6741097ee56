#pragma once
#include <string>

namespace velk {

// One category of the category selection panel.
struct ProductCategories {
    std::string name;
    bool isSelected = false;

    bool operator==(const ProductCategories&) const = default;
};

}  // namespace velk
