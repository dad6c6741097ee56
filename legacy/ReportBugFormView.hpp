#pragma once
#include <string>

#include <velk/legacy/LegacyFormView.hpp>

namespace velk {

// The older bug report form view.
class ReportBugFormView : public LegacyFormView {
public:
    std::string className() const override { return "ReportBugFormView"; }
};

}  // namespace velk
