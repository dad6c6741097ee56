/*
 * Checks that CategorySelectionView lists categories as buttons in contentStackView and reports
 * the chosen one through its callback when Next is tapped. panel() builds the view from the
 * fixture's config and a list of rows, records every callback call into calls, and sizes the view
 * to fill the window. Taps go through the driver, so a row below the visible area cannot be hit
 * until the list is scrolled. Tapping Next with nothing chosen reports nothing and leaves the
 * panel up. Tapping it with a choice reports the choice and removes the panel from the window.
 */
#include <gtest/gtest.h>

#include "WidgetFixture.hpp"
#include <velk/screens/CategorySelectionView.hpp>
#include <velk/ui/Button.hpp>
#include <velk/ui/Label.hpp>
#include <velk/ui/StackView.hpp>

namespace velk {
namespace {

class CategorySelectionViewTest : public testing::WidgetFixture {
protected:
    // The default list holds three rows. Each test that passes its own list replaces it.
    std::shared_ptr<CategorySelectionView> panel(MutableDictionaryList list = rows({"Design", "Performance", "Content"})) {
        auto made = std::make_shared<CategorySelectionView>(config, std::move(list),
                                                            [this](const std::optional<ProductCategories>& c, bool flag) {
                                                                // Each call is stored as the reported category
                                                                // together with the flag passed alongside it, so the
                                                                // tests can count calls and check both values.
                                                                calls.emplace_back(c, flag);
                                                            });
        made->setFrame(window->bounds());
        window->addSubview(made);
        window->layoutIfNeeded();
        return made;
    }
    std::shared_ptr<ui::Button> row(const CategorySelectionView& view, std::size_t i) const {
        // at() throws for an index past the last row. Rows appear in list order.
        return std::dynamic_pointer_cast<ui::Button>(view.contentStackView->arrangedSubviews().at(i));
    }
    // Beside "Back" in the button row.
    static std::shared_ptr<ui::Button> next(const CategorySelectionView& view) {
        // This takes index 1 among the back button parent's subviews, so it depends on Next coming
        // right after Back in that row.
        return std::dynamic_pointer_cast<ui::Button>(view.backButton->superviewPtr()->subviews().at(1));
    }

    std::vector<std::pair<std::optional<ProductCategories>, bool>> calls;
};

TEST_F(CategorySelectionViewTest, TheTappedCategoryIsReportedByNext) {
    auto view = panel();
    // One product category is made for each row given.
    EXPECT_EQ(view->productCategories.size(), 3u);
    ASSERT_TRUE(driver.tap(*row(*view, 0)));
    ASSERT_TRUE(driver.tap(*row(*view, 1)));
    EXPECT_TRUE(row(*view, 1)->isSelected());
    // Only one row is selected at a time: tapping row 1 clears row 0.
    EXPECT_FALSE(row(*view, 0)->isSelected());
    ASSERT_TRUE(driver.tap(*next(*view)));
    ASSERT_EQ(calls.size(), 1u);
    // The callback receives the tapped name with its second field set to true, and the flag passed
    // with it is false.
    EXPECT_EQ(calls[0].first, (ProductCategories{"Performance", true}));
    EXPECT_FALSE(calls[0].second);
    // After a successful Next the panel has removed itself from the window.
    EXPECT_FALSE(view->superviewPtr());
}

TEST_F(CategorySelectionViewTest, ALongListScrollsSoItsLastCategoryCanBeChosen) {
    std::vector<std::string> names;
    // Forty rows are enough to push the last one below the bottom of the window.
    for (int i = 1; i <= 40; ++i) names.push_back("Category " + std::to_string(i));
    auto view = panel(rows(names));
    const auto last = row(*view, names.size() - 1);
    // The driver refuses a tap on a view that is not visible on screen.
    EXPECT_FALSE(driver.tap(*last)) << "below the window at first";
    // The wheel over the list until it moves no more; the buttons stay where they were.
    const gfx::Rect nextFrame = next(*view)->convert(next(*view)->bounds(), nullptr);
    while (window->scroll({195, 400}, 0, 100)) window->layoutIfNeeded();
    // Only the list scrolls. Next keeps its place in window coordinates.
    EXPECT_EQ(next(*view)->convert(next(*view)->bounds(), nullptr), nextFrame);
    ASSERT_TRUE(driver.tap(*last));
    ASSERT_TRUE(driver.tap(*next(*view)));
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].first, (ProductCategories{"Category 40", true}));
}

TEST_F(CategorySelectionViewTest, NextWithNothingChosenStays) {
    // A single row that is never tapped, and an empty list: in both cases Next has nothing to
    // report.
    for (auto list : {rows({"Design"}), MutableDictionaryList{}}) {
        auto view = panel(list);
        ASSERT_TRUE(driver.tap(*next(*view)));
        EXPECT_TRUE(calls.empty());
        EXPECT_TRUE(view->superviewPtr());
        // The panel is removed so the next case's panel is the only one in the window.
        view->removeFromSuperview();
    }
}

TEST_F(CategorySelectionViewTest, HeadingAndButtonsFromTheConfiguration) {
    auto view = panel();
    EXPECT_TRUE(driver.findByText("What is it about?"));
    // Next's background comes from the configuration's look-and-feel entry.
    EXPECT_EQ(next(*view)->backgroundColor(), gfx::Color::rgba(0xF4 / 255.0, 0xF6 / 255.0, 0xFD / 255.0));
    // The button height is the class constant kButtonHeight.
    EXPECT_EQ(next(*view)->frame().height(), CategorySelectionView::kButtonHeight);
    EXPECT_EQ(view->backButton->title(ui::ControlState::normal), "Back");

    // With this look-and-feel entry and the feedbackSettings section removed, a newly built panel
    // falls back to gray.
    config["widgetLookAndFeel"].erase("branding-velk-popup-dialog-card-bg");
    config.erase("feedbackSettings");
    view->removeFromSuperview();
    // The configuration is read when the panel is built, so the panel must be rebuilt to see the
    // change.
    view = panel();
    EXPECT_EQ(next(*view)->backgroundColor(), gfx::Color::gray());
}

}  // namespace
}  // namespace velk
