/*
 * Builds one chip per category row below the title and points each chip's button at
 * selectFeedbackCategory. That method records the chosen name and copies it to the delegate when
 * the delegate is a legacy feedback form. It then rebuilds the chips so the mark moves to the new
 * choice.
 */
#include <velk/screens/CategoriesView.hpp>

#include <cmath>

#include <velk/legacy/FeedbackFormView.hpp>
#include <velk/screens/InnerCategoryView.hpp>
#include <velk/ui/Button.hpp>
#include <velk/ui/ImageView.hpp>
#include <velk/ui/Label.hpp>

namespace velk {

namespace {
// A null row gives an empty name.
std::string categoryName(const MutableDictionary& row) { return row ? base::textOr(*row, "categoryName") : std::string(); }
}  // namespace

CategoriesView::CategoriesView() {
    declareOutlet("labelCategoryTitle", labelCategoryTitle);
    declareOutlet("innerView", innerView);
    registerAction("selectFeedbackCategory:", [this](const std::shared_ptr<base::Object>& sender) { selectFeedbackCategory(sender); });
}

void CategoriesView::updateCategoryView() {
    if (auto title = labelCategoryTitle.lock()) title->setText(categoryString);
    updateView();
}

void CategoriesView::updateView() {
    // The old chips leave the view first, so repeated calls do not stack chips on top of each
    // other.
    for (const auto& chip : chips_) chip->removeFromSuperview();
    chips_.clear();
    // Chips span the view's width cut to whole points; a width of 320.7 gives 320, and row 2 sits
    // at y 65 + 2 × 40 = 145.
    const double width = std::trunc(bounds().width());
    for (std::size_t i = 0; i < listOfCategory.size(); ++i) {
        auto chip = ui::View::loadFromNib<InnerCategoryView>();
        chip->setFrame({0, kFirstChipY + kChipHeight * static_cast<double>(i), width, kChipHeight});
        chip->delegate = shared_from_this();
        addSubview(chip);
        chips_.push_back(chip);
        if (auto button = chip->buttonSelect.lock()) {
            // The tag carries the row index that selectFeedbackCategory reads back.
            button->setTag(static_cast<int>(i));
            button->addTarget(sharedView(), "selectFeedbackCategory:", ui::ControlEvent::touchUpInside);
        }
        const std::string name = categoryName(listOfCategory[i]);
        if (auto label = chip->labelCategory.lock()) label->setText(name);
        if (auto mark = chip->imageSelect.lock()) mark->setHighlighted(name == categoryString);
    }
}

void CategoriesView::selectFeedbackCategory(const std::shared_ptr<base::Object>& sender) {
    auto button = std::dynamic_pointer_cast<ui::View>(sender);
    // A sender that is not a view, or whose tag falls outside the list, is ignored.
    if (!button || button->tag() < 0 || static_cast<std::size_t>(button->tag()) >= listOfCategory.size()) return;
    categoryString = categoryName(listOfCategory[static_cast<std::size_t>(button->tag())]);
    if (auto form = std::dynamic_pointer_cast<FeedbackFormView>(delegate.lock())) form->categoryString = categoryString;
    updateView();
}

}  // namespace velk
