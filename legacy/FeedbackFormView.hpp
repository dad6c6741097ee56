#pragma once
#include <string>

#include <velk/legacy/LegacyFormView.hpp>

namespace velk {

// The older general feedback form view.
class FeedbackFormView : public LegacyFormView {
public:
    std::string className() const override { return "FeedbackFormView"; }
    // Set by a CategoriesView to the tapped category's name.
    std::string categoryString;
};

}  // namespace velk
