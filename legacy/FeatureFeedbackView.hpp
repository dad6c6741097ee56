#pragma once
#include <string>

#include <velk/legacy/LegacyFormView.hpp>

namespace velk {

// The older feature request form view.
class FeatureFeedbackView : public LegacyFormView {
public:
    std::string className() const override { return "FeatureFeedbackView"; }
};

}  // namespace velk
