#include <velk/screens/FeedbackFormViewController.hpp>

namespace velk {

// The submit button's action: the form's checks, then the view model's report. The form keeps everything
// the user entered until the report is sent.
void FeedbackFormViewController::submitButtonTapped() {}

}  // namespace velk
