#include <velk/legacy/ReportBugFormView.hpp>

#include <velk/screens/ViewSingleSelect.hpp>

namespace velk {

void ReportBugFormView::addSeverityField(double& y) {
    viewSeverities = makeSingleSelect(y);
    viewSeverities->arrayOfList = listOfSeverities;
    viewInner->addSubview(viewSeverities);
    viewSeverities->updateView();
    y = viewSeverities->frame().maxY() + 15;
}

ui::View* ReportBugFormView::severityField() const { return viewSeverities.get(); }

}  // namespace velk
