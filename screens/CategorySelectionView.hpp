#pragma once
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <velk/base/Value.hpp>
#include <velk/screens/MutableDictionary.hpp>
#include <velk/screens/ProductCategories.hpp>
#include <velk/ui/View.hpp>

namespace velk::ui {
class Button;
class StackView;
}  // namespace velk::ui

namespace velk {

// The panel the report form shows instead of its category field in the "DYNAMIC" flow, built in code: a
// heading, one row per category in a list that scrolls (a tap chooses it), and "Back" (wired by the form) and
// "Next", which reports the chosen category and leaves.
class CategorySelectionView : public ui::View {
public:
    // The chosen category (none never comes from here) and a flag this panel always passes as false.
    using SelectionCallback = std::function<void(const std::optional<ProductCategories>& category, bool flag)>;

    static constexpr double kRowHeight = 44;
    static constexpr double kButtonHeight = 47;

    CategorySelectionView(base::Value dict, MutableDictionaryList categories, SelectionCallback selectionCallback);
    std::string className() const override { return "CategorySelectionView"; }

    MutableDictionaryList categories;
    SelectionCallback selectionCallback;
    base::Value dict;
    std::vector<ProductCategories> productCategories;
    const std::shared_ptr<ui::StackView> contentStackView;
    // The form gives it its close action.
    const std::shared_ptr<ui::Button> backButton;

    // "Next": the first chosen category goes to the callback and the panel leaves; nothing when none is chosen.
    void submitButtonTapped();
    // Marks the category of that row as the one chosen; a row outside the list does nothing.
    void selectCategory(std::size_t row);

private:
    void layOut();
    void addCategoryRows();

    std::vector<std::shared_ptr<ui::Button>> rows_;
};

}  // namespace velk
