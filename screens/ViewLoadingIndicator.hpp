#pragma once
#include <string>

#include <velk/ui/View.hpp>

namespace velk {

// The busy overlay of a submission (interface file "ViewLoadingIndicator"): it covers the host's window, so
// nothing under it takes a tap while the report is on its way.
class ViewLoadingIndicator : public ui::View {
public:
    std::string className() const override { return "ViewLoadingIndicator"; }
};

}  // namespace velk
