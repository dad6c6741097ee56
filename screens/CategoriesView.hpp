#pragma once
#include <memory>
#include <string>

#include <velk/screens/MutableDictionary.hpp>
#include <velk/ui/View.hpp>

namespace velk::ui {
class Label;
}

namespace velk {

class InnerCategoryView;

// A titled column of category chips (interface file "CategoriesView") that records the tapped category and
// tells a legacy general-feedback form view about it.
class CategoriesView : public ui::View {
public:
    static constexpr double kFirstChipY = 65;
    static constexpr double kChipHeight = 40;

    CategoriesView();
    std::string className() const override { return "CategoriesView"; }

    // The owner; it holds the widget, so the widget holds it weakly.
    std::weak_ptr<base::Object> delegate;
    // The chosen category's name; also the title.
    std::string categoryString;
    // Each row's name is its "categoryName".
    MutableDictionaryList listOfCategory;
    std::string selectedCategory;
    std::weak_ptr<ui::Label> labelCategoryTitle;
    std::weak_ptr<ui::View> innerView;

    // Sets the title, then lays the chips out.
    void updateCategoryView();
    // One chip per category, the chosen one marked; the chips of an earlier call go first.
    void updateView();
    // A chip's button ("selectFeedbackCategory:"); its tag is the row. A tag outside the list does nothing.
    void selectFeedbackCategory(const std::shared_ptr<base::Object>& sender);

private:
    std::vector<std::shared_ptr<InnerCategoryView>> chips_;
};

}  // namespace velk
