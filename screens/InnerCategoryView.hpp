#pragma once
#include <string>

#include <velk/screens/CategoryChipView.hpp>

namespace velk {

// One category chip of a CategoriesView and of the legacy forms' grids (interface file "InnerCategoryView").
class InnerCategoryView : public CategoryChipView {
public:
    std::string className() const override { return "InnerCategoryView"; }
};

}  // namespace velk
