#pragma once
#include <memory>
#include <string>

#include <velk/ui/View.hpp>

namespace velk {

// A form view that nothing in the agent creates; made as an interface file would make it, with an empty
// orange header view.
class VLFeedbackFormView : public ui::View {
public:
    VLFeedbackFormView();
    std::string className() const override { return "VLFeedbackFormView"; }

    std::weak_ptr<base::Object> delegate;
    const std::shared_ptr<ui::View> navigationHeaderView;
};

}  // namespace velk
