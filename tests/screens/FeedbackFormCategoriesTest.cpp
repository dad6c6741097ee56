/*
 * Tests how the feedback form turns a chosen category into sub-category chips that toggle on and
 * off. The fixture opens a form whose settings list three categories, with three, one and zero
 * sub-categories. Each test makes its choice through the category field's selection closure or
 * through real taps, then reads the result back from the form's row list and from the laid-out
 * views. Chips are collected from the view tree and ordered top to bottom, so position i matches
 * the i-th sub-category. The last two tests cover the DYNAMIC variant, where the category comes
 * from a full-screen list and also heads the rating; its heading over the chips must match the
 * standard one.
 */
#include <velk/screens/FeedbackFormViewController.hpp>

#include <algorithm>
#include <functional>

#include <gtest/gtest.h>

#include "screens/FormFixture.hpp"
#include <velk/agent/ColorHex.hpp>
#include <velk/screens/CategorySelectionView.hpp>
#include <velk/screens/SubCategoryView.hpp>
#include <velk/screens/ViewSingleSelect.hpp>
#include <velk/ui/ImageView.hpp>
#include <velk/ui/Label.hpp>

namespace velk {
namespace {

using base::Value;

class FeedbackFormCategoriesTest : public testing::FormFixture {
protected:
    // Opens a standard feedback form with the categories Design (A, B, C), Speed (Fast) and Empty
    // (an empty array), so index 0, 1 and 2 reach three chips, one chip and none.
    std::shared_ptr<FeedbackFormViewController> openWithCategories() {
        return open(FeedbackType::feedback,
                    configWith({{"feedbackSettings",
                                 {{"categories",
                                   {{{"name", "Design"}, {"feedbacks", {"A", "B", "C"}}},
                                    {{"name", "Speed"}, {"feedbacks", {"Fast"}}},
                                    {{"name", "Empty"}, {"feedbacks", Value::array()}}}}}}}));
    }
    // What the pop-up list does when the user picks the category at `index`.
    void choose(FeedbackFormViewController& form, std::size_t index) {
        // Calls the closure the field holds for a selection, with the form's own category entry,
        // and never opens the pop-up; layout runs afterwards so the new chips have frames before
        // they are looked up or tapped.
        form.categoryTextField->closureDidSelectCategory((*form.listOfCategory)[index]);
        window->layoutIfNeeded();
    }
    std::vector<std::shared_ptr<SubCategoryView>> chips() const {
        std::vector<std::shared_ptr<SubCategoryView>> found;
        for (const auto& view : driver->findAllByClass("SubCategoryView")) {
            found.push_back(std::static_pointer_cast<SubCategoryView>(view));
        }
        // Sorting by the top of each frame puts the chips in the order they are stacked, so index
        // i lines up with the i-th sub-category name and with tag i.
        std::sort(found.begin(), found.end(), [](const auto& a, const auto& b) { return a->frame().y() < b->frame().y(); });
        return found;
    }
    // Collects the names of the rows whose selected field reads as the whole number 1, walking in
    // the form's row order rather than in tap order.
    static std::vector<std::string> selectedNames(const FeedbackFormViewController& form) {
        std::vector<std::string> names;
        for (const Value& row : rows(form)) {
            if (base::wholeNumber(row, "selected") == 1) {
                names.push_back(base::textOr(row, "name"));
            }
        }
        return names;
    }
    // Copies each row into one array value so a whole list, names and selected flags together, can
    // be compared with a single ==.
    static Value rows(const FeedbackFormViewController& form) {
        Value all = Value::array();
        for (const auto& row : form.arrayOfSubList) {
            all.push_back(*row);
        }
        return all;
    }
};

TEST_F(FeedbackFormCategoriesTest, TheChosenCategorysSubCategoriesBecomeChipsThatToggle) {
    auto form = openWithCategories();
    choose(*form, 0);
    auto made = chips();
    ASSERT_EQ(made.size(), 3u);
    EXPECT_FALSE(form->subCategoriesView->isHidden());
    for (std::size_t i = 0; i < made.size(); ++i) {
        // Each chip carries its index as its tag and the sub-category text as its label ('A' + i
        // gives A, B, C). The form is its delegate, which is how a tap reaches the form.
        EXPECT_EQ(made[i]->tag(), static_cast<int>(i));
        EXPECT_EQ(made[i]->labelCategory.lock()->text(), std::string(1, char('A' + i)));
        EXPECT_EQ(made[i]->delegate.lock(), form);
    }
    EXPECT_EQ(selectedNames(*form), std::vector<std::string>{});

    // Two taps on the same chip turn it on and then off again, so no name is selected afterwards.
    ASSERT_TRUE(driver->tap(*made[1]));
    ASSERT_TRUE(driver->tap(*made[1]));
    EXPECT_EQ(selectedNames(*form), std::vector<std::string>{});
    ASSERT_TRUE(driver->tap(*made[2]));
    ASSERT_TRUE(driver->tap(*made[0]));
    // Tapping C and then A still yields A, C, because selectedNames reads the rows and not the
    // taps.
    EXPECT_EQ(selectedNames(*form), (std::vector<std::string>{"A", "C"})) << "in the list's order";
    // The marks as drawn: the look-and-feel colour for a chosen chip, grey for the others.
    const gfx::Image picture = window->snapshot(1);
    const std::vector<bool> chosen{true, false, true};
    for (std::size_t i = 0; i < made.size(); ++i) {
        const gfx::Rect mark = inWindow(*made[i]->imageSelect.lock());
        // Samples the colour 7 points above the centre of each mark. Blue exceeding red by more
        // than 0.3 counts as the chosen colour; a grey, with equal channels, gives about 0.
        const gfx::Color drawn = picture.colorAt(int(mark.midX()), int(mark.midY() - 7));
        EXPECT_EQ(drawn.blue - drawn.red > 0.3, chosen[i]) << i << ": " << drawn.red << " " << drawn.blue;
    }

    // Another category starts over, unselected.
    choose(*form, 1);
    ASSERT_EQ(chips().size(), 1u);
    // Choosing Speed rebuilds the rows from scratch: a single Fast row with selected 0, so the
    // picks made on Design do not carry over.
    EXPECT_EQ(rows(*form), (Value{{{"name", "Fast"}, {"selected", 0}}}));
    choose(*form, 2);
    // Empty has no sub-categories, so no chip is built and the chips panel is hidden rather than
    // shown empty.
    EXPECT_TRUE(chips().empty());
    EXPECT_TRUE(form->subCategoriesView->isHidden());
}

TEST_F(FeedbackFormCategoriesTest, ATapOnTheCategoryFieldOpensItsListAndTheChoiceBringsItsChips) {
    auto form = openWithCategories();
    // Taps the field's inner view. Exactly one ViewPopupDetail after a step of the clock shows
    // that the field opened its list once.
    ASSERT_TRUE(driver->tap(*form->categoryTextField->viewField.lock()));
    driver->advance(1);
    ASSERT_EQ(driver->findAllByClass("ViewPopupDetail").size(), 1u) << "the tap is the field's, not the form's";
    auto row = driver->findByText("Speed");
    ASSERT_TRUE(row);
    const gfx::Rect place = inWindow(*row);
    // Taps the middle of the row's frame in window coordinates, as a user would, instead of
    // calling the selection closure.
    ASSERT_TRUE(driver->tapAt({place.midX(), place.midY()}));
    driver->advance(1);
    window->layoutIfNeeded();
    EXPECT_EQ(form->categoryTextField->textFieldMessage.lock()->text(), "Speed");
    ASSERT_EQ(chips().size(), 1u);
    EXPECT_EQ(chips().front()->labelCategory.lock()->text(), "Fast");
}

TEST_F(FeedbackFormCategoriesTest, AChipWhoseTagIsOutOfRangeDoesNothing) {
    auto form = openWithCategories();
    choose(*form, 0);
    auto chip = chips().front();
    const Value before = rows(*form);
    // A tag past the end (3, with three rows), a negative one and a far one (99) must each leave
    // the rows unchanged. The tap itself still lands, so the check is on the form's handling of
    // the tag and not on hit testing.
    for (int tag : {3, -1, 99}) {
        chip->setTag(tag);
        EXPECT_TRUE(driver->tap(*chip));
        EXPECT_EQ(rows(*form), before) << tag;
    }
}

TEST_F(FeedbackFormCategoriesTest, TheDynamicVariantChoosesFromTheFullScreenListAndHeadsTheRating) {
    // In the DYNAMIC type the category text field is hidden, a category is no longer required, and
    // a single CategorySelectionView takes its place.
    auto form = open(FeedbackType::feedback, configWith({{"feedbackSettings", {{"type", "DYNAMIC"}}}}));
    EXPECT_TRUE(form->categoryTextField->isHidden());
    EXPECT_FALSE(form->viewModel.isCategoryRequired());
    EXPECT_EQ(driver->findAllByClass("CategorySelectionView").size(), 1u);

    form->handleCategorySelection(ProductCategories{"Design", true}, true);
    EXPECT_TRUE(form->arrayOfSubList.empty()) << "an ignored choice changes nothing";

    // With false as the second argument the choice is applied. The chips heading, the field text
    // and the rating heading all pick up the category, and four rows are filled.
    form->handleCategorySelection(ProductCategories{"Design", true}, false);
    EXPECT_EQ(form->categoryTitleLabel->text(), "What stood out?");
    EXPECT_FALSE(form->categoryTitleLabel->isHidden());
    EXPECT_EQ(form->categoryTextField->textFieldMessage.lock()->text(), "Design");
    // The heading is built as the category name, two spaces, a colon, two spaces, then the
    // configured heading text.
    EXPECT_EQ(form->ratingHeadingLabel->text(), "Design  :  How would you rate your experience?");
    EXPECT_EQ(form->arrayOfSubList.size(), 4u);
    window->layoutIfNeeded();
    std::size_t headings = 0;
    // Recurses only through visible views and counts the labels carrying the heading text, so a
    // second visible copy anywhere under the panel would make the count 2.
    const std::function<void(const ui::View&)> count = [&](const ui::View& view) {
        if (view.isHidden()) {
            return;
        }
        const auto* label = dynamic_cast<const ui::Label*>(&view);
        headings += label && label->text() == "What stood out?";
        for (const auto& child : view.subviews()) {
            count(*child);
        }
    };
    count(*form->subCategoriesView);
    EXPECT_EQ(headings, 1u) << "the heading over the chips is drawn once";
    form->closeView();

    auto plain = open(FeedbackType::feedback,
                      configWith({{"feedbackSettings", {{"type", "DYNAMIC"}, {"ratingHeading", nullptr}}}}));
    plain->handleCategorySelection(ProductCategories{"Content", true}, false);
    // With ratingHeading set to null, the heading falls back to a default text joined by a single
    // space after the colon.
    EXPECT_EQ(plain->ratingHeadingLabel->text(), "Content  : How would you rate us");
}

TEST_F(FeedbackFormCategoriesTest, TheDynamicHeadingOverTheChipsLooksAndSitsAsTheStandardOne) {
    // The heading as each variant draws it over its chips: its box in the window, font and colour.
    const auto headingOf = [&](const FeedbackFormViewController& form) -> std::shared_ptr<ui::Label> {
        // Searches only the direct subviews of the chips panel, and counts a label only if it is
        // visible and carries the heading text.
        for (const auto& view : form.subCategoriesView->subviews()) {
            auto label = std::dynamic_pointer_cast<ui::Label>(view);
            if (label && !label->isHidden() && label->text() == "What stood out?") return label;
        }
        return nullptr;
    };
    auto standard = openWithCategories();
    choose(*standard, 0);
    const auto expected = headingOf(*standard);
    ASSERT_TRUE(expected);
    const gfx::Rect expectedBox = inWindow(*expected);
    const gfx::Rect chip = inWindow(*chips().front());
    // Compares left edges in window coordinates, so the heading and the first chip line up on
    // screen whatever their parents are.
    EXPECT_EQ(expectedBox.minX(), chip.minX()) << "the heading starts where the chips do";
    const gfx::Font font = expected->font();
    const gfx::Color colour = expected->textColor();
    // The standard heading takes the input-label colour from the branding section of the sample
    // configuration.
    EXPECT_EQ(colour, colorFromHex(sample["branding"]["branding-velk-input-label-color"].get<std::string>()));
    standard->closeView();

    auto dynamic = open(FeedbackType::feedback, configWith({{"feedbackSettings", {{"type", "DYNAMIC"}}}}));
    dynamic->handleCategorySelection(ProductCategories{"Design", true}, false);
    window->layoutIfNeeded();
    const auto heading = headingOf(*dynamic);
    ASSERT_TRUE(heading);
    // The DYNAMIC heading must start at the same x as the standard heading measured above, with an
    // equal font and the same colour.
    EXPECT_EQ(inWindow(*heading).minX(), expectedBox.minX());
    EXPECT_TRUE(heading->font() == font) << heading->font().familyName() << " " << heading->font().pointSize();
    EXPECT_EQ(heading->textColor(), colour);
}

}  // namespace
}  // namespace velk
