/*
 * Shows the chosen category's "feedbacks" names as toggle rows under the category field. Choosing
 * a category rebuilds arrayOfSubList with every row unselected. Tapping a row toggles the entry
 * its button tag points to. Each change rebuilds all rows and restacks the form through
 * updateFeedbackFrame.
 */
#include <velk/legacy/LegacyFormView.hpp>

#include <cmath>

#include <velk/screens/InnerCategoryView.hpp>
#include <velk/screens/ViewSingleSelect.hpp>
#include <velk/ui/Button.hpp>
#include <velk/ui/ImageView.hpp>
#include <velk/ui/Label.hpp>

namespace velk {

void LegacyFormView::updateSubCategory(const MutableDictionary& dictionaryDetails) {
    // Earlier choices are dropped. A null row or a missing list leaves an empty list and an empty
    // container.
    arrayOfSubList.clear();
    if (dictionaryDetails) {
        for (const std::string& name :
             base::listOfTexts(*dictionaryDetails, "feedbacks").value_or(std::vector<std::string>{})) {
            arrayOfSubList.push_back(std::make_shared<base::Value>(base::Value{{"name", name}, {"selected", false}}));
        }
    }
    updateSubCategoryView();
}

void LegacyFormView::selectFeedbackCategory(const std::shared_ptr<base::Object>& sender) {
    if (kind_.rowTapEndsEditing) endEditing(true);
    auto button = std::dynamic_pointer_cast<ui::View>(sender);
    // The tag is the row's index in arrayOfSubList; a negative or out-of-range tag is ignored.
    if (!button || button->tag() < 0 || static_cast<std::size_t>(button->tag()) >= arrayOfSubList.size()) return;
    base::Value& row = *arrayOfSubList[static_cast<std::size_t>(button->tag())];
    row["selected"] = !base::flagOr(row, "selected");
    updateSubCategoryView();
}

void LegacyFormView::updateSubCategoryView() {
    auto container = subCategoryView.lock();
    if (!container || !viewSingleSelect) return;
    // A copy, because removing rows changes the container's subview list.
    const auto rows = container->subviews();
    for (const auto& subview : rows) subview->removeFromSuperview();
    container->setHidden(false);
    gfx::Rect frame = container->frame();
    // Placed right under the category field; updateFeedbackFrame then adds the kind's gap.
    frame.origin.y = viewSingleSelect->frame().maxY();
    const double width = std::trunc(this->frame().width());
    double y = 0;
    for (std::size_t i = 0; i < arrayOfSubList.size(); ++i) {
        const base::Value& entry = *arrayOfSubList[i];
        auto row = ui::View::loadFromNib<InnerCategoryView>();
        row->setFrame({0, y, width, kSubCategoryRowHeight});
        row->setAutoresizingMask(ui::kFlexibleWidth);
        row->delegate = shared_from_this();
        container->addSubview(row);
        if (auto button = row->buttonSelect.lock()) {
            button->setTag(static_cast<int>(i));
            button->addTarget(shared_from_this(), "selectFeedbackCategory:", ui::ControlEvent::touchUpInside);
        }
        if (auto label = row->labelCategory.lock()) label->setText(base::textOr(entry, "name"));
        if (auto image = row->imageSelect.lock()) image->setHighlighted(base::flagOr(entry, "selected"));
        y += kSubCategoryRowHeight;
    }
    // For example, 3 rows give 3 × kSubCategoryRowHeight; no rows give a zero height.
    frame.size.height = y;
    container->setFrame(frame);
    updateFeedbackFrame();
}

}  // namespace velk
