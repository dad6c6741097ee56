#pragma once
#include <string>

#include <velk/ui/View.hpp>

namespace velk {

// A view that nothing in the agent creates; it is only its base view.
class VLFeedFormView : public ui::View {
public:
    std::string className() const override { return "VLFeedFormView"; }
};

}  // namespace velk
