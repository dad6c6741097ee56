#pragma once
#include <string>

#include <velk/screens/FeedFormViewModel.hpp>
#include <velk/ui/View.hpp>

namespace velk {

// The report form, a full-window view. Only what the agent manager calls on an open form is here;
// the form itself arrives with the feedback screens.
class FeedbackFormViewController : public ui::View {
public:
    std::string className() const override { return "FeedbackFormViewController"; }

    // The report's state; a capture hands its file over here.
    FeedFormViewModel viewModel;

    // Closes the form.
    virtual void dismiss() = 0;
};

}  // namespace velk
