#pragma once
#include <string>

#include <velk/legacy/LegacyFormView.hpp>

namespace velk {

// The older feature request form view (interface file "FeatureFeedbackView").
class FeatureFeedbackView : public LegacyFormView {
public:
    FeatureFeedbackView() : LegacyFormView(LegacyFormKind::featureRequest) {}
    std::string className() const override { return "FeatureFeedbackView"; }

    base::Value& featureSettings = settings_;
    std::string& featureCategory = category_;
};

}  // namespace velk
