#pragma once
#include <string>

#include <velk/screens/FeedFormViewModel.hpp>
#include <velk/ui/View.hpp>

namespace velk {

// The report form, a full-window view. Only what the agent manager and the field widgets call on an open
// form is here; the form itself arrives with the feedback screens.
class FeedbackFormViewController : public ui::View {
public:
    std::string className() const override { return "FeedbackFormViewController"; }

    // The report's state; a capture hands its file over here.
    FeedFormViewModel viewModel;

    // Closes the form.
    virtual void dismiss() = 0;
    // While a field edits: raises the form's fields over a tap-catching support view `value` points high.
    // (A form without fields to raise does nothing.)
    virtual void addTextView(int /*value*/) {}
    // Takes the support view away and puts the fields back.
    virtual void removeTextView() {}
};

}  // namespace velk
