#pragma once
#include <string>

#include <velk/ui/View.hpp>

namespace velk {

// The feedback-kind chooser, a full-window view. Only what the agent manager uses of it is here (hiding it
// while a recording runs); the chooser itself arrives with the feedback screens.
class FeedbackView : public ui::View {
public:
    std::string className() const override { return "FeedbackView"; }
};

}  // namespace velk
