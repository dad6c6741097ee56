/*
 * Checks that CategoriesView builds one InnerCategoryView chip per entry in listOfCategory and
 * marks the entry that matches categoryString, and that each chip view loads correctly from its
 * own nib. The fixture's categories() sets the list, the chosen name and a FeedbackFormView
 * delegate, then calls updateCategoryView and lays out the window. Every test therefore starts
 * from the same three-row view with "Performance" chosen. The helpers chips() and marks() read the
 * chips back in subview order and report whether each chip is highlighted. That is how the tests
 * observe which chip is selected.
 */
#include <gtest/gtest.h>

#include "WidgetFixture.hpp"
#include <velk/legacy/FeedbackFormView.hpp>
#include <velk/screens/CategoriesView.hpp>
#include <velk/screens/InnerCategoryView.hpp>
#include <velk/screens/SubCategoryView.hpp>
#include <velk/ui/Button.hpp>
#include <velk/ui/ImageView.hpp>
#include <velk/ui/Label.hpp>

namespace velk {
namespace {

class CategoryChipsTest : public testing::WidgetFixture {
protected:
    // The width defaults to 350. The first test passes 320.7, and the chip width it expects then
    // has the fraction dropped. The list, the choice and the delegate must all be set before
    // updateCategoryView, because that call builds the chips from them.
    std::shared_ptr<CategoriesView> categories(double width = 350) {
        auto view = ui::View::loadFromNib<CategoriesView>();
        view->setFrame({20, 40, width, 200});
        window->addSubview(view);
        view->listOfCategory = rows({"Design", "Performance", "Content"}, "categoryName");
        view->categoryString = "Performance";
        // The owner form receives the name of each tapped chip, and the tests read it back from
        // the owner's categoryString.
        view->delegate = owner;
        view->updateCategoryView();
        window->layoutIfNeeded();
        return view;
    }
    // Only subviews that are InnerCategoryView are collected, so the title label and any other
    // children are skipped and the result follows the chips' order among the subviews.
    static std::vector<std::shared_ptr<InnerCategoryView>> chips(const CategoriesView& view) {
        std::vector<std::shared_ptr<InnerCategoryView>> found;
        for (const auto& sub : view.subviews())
            if (auto chip = std::dynamic_pointer_cast<InnerCategoryView>(sub)) found.push_back(chip);
        return found;
    }
    static std::vector<bool> marks(const CategoriesView& view) {
        std::vector<bool> highlighted;
        // imageSelect is held weakly, and lock() here assumes the chip still owns its image view.
        for (const auto& chip : chips(view)) highlighted.push_back(chip->imageSelect.lock()->isHighlighted());
        return highlighted;
    }

    // A new form is created for each test, so its categoryString starts empty in every test.
    std::shared_ptr<FeedbackFormView> owner = std::make_shared<FeedbackFormView>();
};

TEST_F(CategoryChipsTest, OneChipPerCategoryTheChosenOneMarked) {
    auto view = categories(320.7);
    auto made = chips(*view);
    ASSERT_EQ(made.size(), 3u);
    for (std::size_t i = 0; i < made.size(); ++i) {
        // The chips stack 40 points apart below a 65-point offset: row 0 at y 65, row 1 at 105 and
        // row 2 at 145. Each chip is 40 high and as wide as the view with its fraction cut, so
        // 320.7 becomes 320.
        EXPECT_EQ(made[i]->frame(), (gfx::Rect{0, 65 + 40.0 * double(i), 320, 40})) << i;
        // Each button's tag is the row index, 0 to 2. The stray-tag test relies on tags outside
        // that range being ignored.
        EXPECT_EQ(made[i]->buttonSelect.lock()->tag(), int(i));
    }
    EXPECT_EQ(made[2]->labelCategory.lock()->text(), "Content");
    EXPECT_EQ(marks(*view), (std::vector<bool>{false, true, false}));
    // The title label shows the name chosen at build time.
    EXPECT_EQ(view->labelCategoryTitle.lock()->text(), "Performance");
}

TEST_F(CategoryChipsTest, ATapTogglesTheMarkAndTellsTheGeneralFeedbackForm) {
    auto view = categories();
    ASSERT_TRUE(driver.tap(*chips(*view)[2]->buttonSelect.lock()));
    EXPECT_EQ(view->categoryString, "Content");
    EXPECT_EQ(owner->categoryString, "Content");
    EXPECT_EQ(marks(*view), (std::vector<bool>{false, false, true}));  // the earlier chips went
    // The title keeps the name from build time. A tap changes only the marks and the two stored
    // strings.
    EXPECT_EQ(view->labelCategoryTitle.lock()->text(), "Performance");

    ASSERT_TRUE(driver.tap(*chips(*view)[0]->buttonSelect.lock()));
    EXPECT_EQ(marks(*view), (std::vector<bool>{true, false, false}));
    // Tapping a different chip moves the single mark again and passes its name on to the owner.
    EXPECT_EQ(owner->categoryString, "Design");
}

TEST_F(CategoryChipsTest, AnEmptyListOrAStrayTagChangesNothing) {
    auto view = categories();
    // The tags -1 and 3 lie just outside the rows' tags 0 to 2. Neither may change the choice or
    // reach the delegate.
    for (int tag : {-1, 3}) {
        auto stray = std::make_shared<ui::Button>();
        stray->setTag(tag);
        view->selectFeedbackCategory(stray);
    }
    EXPECT_EQ(view->categoryString, "Performance");
    // No name ever reached the owner, so its string is still empty.
    EXPECT_EQ(owner->categoryString, "");
    view->listOfCategory.clear();
    // Rebuilding with an empty list leaves no chips at all.
    view->updateView();
    EXPECT_TRUE(chips(*view).empty());
}

TEST_F(CategoryChipsTest, ChipsLoadOnTheirOwn) {
    // Both chip classes are cast to their CategoryChipView base, so one loop checks the outlets
    // and the unhighlighted start they share.
    for (auto chip : {std::static_pointer_cast<CategoryChipView>(ui::View::loadFromNib<SubCategoryView>()),
                      std::static_pointer_cast<CategoryChipView>(ui::View::loadFromNib<InnerCategoryView>())}) {
        // A chip loaded on its own has no delegate until a parent view assigns one.
        EXPECT_TRUE(chip->delegate.expired());
        EXPECT_TRUE(chip->labelCategory.lock() && chip->buttonSelect.lock() && chip->imageSelect.lock());
        EXPECT_FALSE(chip->imageSelect.lock()->isHighlighted());
    }
}

}  // namespace
}  // namespace velk
