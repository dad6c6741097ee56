#include <velk/legacy/ReportBugFormView.hpp>

#include <velk/screens/ViewSingleSelect.hpp>
#include <velk/ui/Label.hpp>

namespace velk {

void ReportBugFormView::addSeverityField(double& y) {
    readSeverities();
    viewSeverities = makeSingleSelect(y);
    viewSeverities->arrayOfList = listOfSeverities;
    // Named like the category field, so the field does not stand untitled and empty.
    viewSeverities->selectType = std::string(kSeverityTitle);
    if (auto title = viewSeverities->labelTitle.lock()) title->setText(std::string(kSeverityTitle));
    viewSeverities->placeHolderString = std::string(kSeverityPlaceholder);
    viewInner->addSubview(viewSeverities);
    viewSeverities->updateView();
    y = viewSeverities->frame().maxY() + kFieldGap;
}

// Rows like the category rows, so the field lists and shows each one's "name": a text entry is the name, a
// dictionary gives its "name"; anything else has no name to show and is skipped.
void ReportBugFormView::readSeverities() {
    for (const base::Value& entry : base::listOr(bugReportSettings, "severities")) {
        const std::string name = base::asText(entry).value_or(base::textOr(entry, "name"));
        if (name.empty()) continue;
        listOfSeverities->push_back(std::make_shared<base::Value>(base::Value{{"name", name}}));
    }
}

void ReportBugFormView::initializeFields() {
    LegacyFormView::initializeFields();
    if (viewSeverities) viewSeverities->removeFromSuperview();
    viewSeverities.reset();
    listOfSeverities = std::make_shared<MutableDictionaryList>();
}

ui::View* ReportBugFormView::severityField() const { return viewSeverities.get(); }

}  // namespace velk
