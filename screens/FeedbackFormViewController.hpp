#pragma once
#include <string>

#include <velk/ui/View.hpp>

namespace velk {

// The report form, a full-window view. Only what the agent manager and the field widgets call on an open
// form is here; the form itself arrives with the feedback screens.
class FeedbackFormViewController : public ui::View {
public:
    std::string className() const override { return "FeedbackFormViewController"; }

    // Closes the form.
    virtual void dismiss() = 0;
    // While a field edits: raises the form's fields over a tap-catching support view `value` points high.
    virtual void addTextView(int value) = 0;
    // Takes the support view away and puts the fields back.
    virtual void removeTextView() = 0;
};

}  // namespace velk
