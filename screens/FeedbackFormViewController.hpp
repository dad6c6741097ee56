#pragma once
#include <memory>
#include <string>

#include <velk/screens/FeedFormViewModel.hpp>
#include <velk/ui/ScrollView.hpp>
#include <velk/ui/View.hpp>

namespace velk {

// The report form, a full-window view. Only what the agent manager calls on an open form is here;
// the form itself arrives with the feedback screens.
class FeedbackFormViewController : public ui::View {
public:
    std::string className() const override { return "FeedbackFormViewController"; }

    // The report's state; a capture hands its file over here.
    FeedFormViewModel viewModel;
    // The form's main scroll view; a screenshot hand-over scrolls it back to the top.
    std::shared_ptr<ui::ScrollView> scrollViewMain;

    // Closes the form.
    virtual void dismiss() = 0;
};

}  // namespace velk
