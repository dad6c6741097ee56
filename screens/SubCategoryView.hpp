#pragma once
#include <string>

#include <velk/screens/CategoryChipView.hpp>

namespace velk {

// One sub-category chip of the report form (interface file "SubCategoryView").
class SubCategoryView : public CategoryChipView {
public:
    std::string className() const override { return "SubCategoryView"; }
};

}  // namespace velk
