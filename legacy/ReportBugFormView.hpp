#pragma once
#include <memory>
#include <string>
#include <string_view>

#include <velk/legacy/LegacyFormView.hpp>

namespace velk {

// The older bug report form view (interface file "ReportBugFormView"), with a severity field.
class ReportBugFormView : public LegacyFormView {
public:
    static constexpr std::string_view kSeverityTitle = "Severity";
    static constexpr std::string_view kSeverityPlaceholder = "Select a severity";

    ReportBugFormView() : LegacyFormView(LegacyFormKind::bugReport) {}
    std::string className() const override { return "ReportBugFormView"; }

    base::Value& bugReportSettings = settings_;
    std::string& reportBugCategory = category_;
    // The severity field's rows {"name"}, from the settings' "severities".
    std::shared_ptr<MutableDictionaryList> listOfSeverities = std::make_shared<MutableDictionaryList>();
    std::shared_ptr<ViewSingleSelect> viewSeverities;

protected:
    void initializeFields() override;
    void addSeverityField(double& y) override;
    ui::View* severityField() const override;

private:
    void readSeverities();
};

}  // namespace velk
