/*
 * Renders the field widgets, the popup list, the category chips and the category selection panel
 * in the sample configuration's branding, and saves each as a PNG. The only checks are that each
 * file is written. Each test places its widgets in states worth looking at, such as placeholder
 * against filled fields or a chosen row. save() first lets the clock run for a second so
 * animations have finished.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "WidgetFixture.hpp"
#include "support/TempDir.hpp"
#include <velk/screens/CategoriesView.hpp>
#include <velk/screens/CategorySelectionView.hpp>
#include <velk/screens/FileAttachmentView.hpp>
#include <velk/screens/SubCategoryView.hpp>
#include <velk/screens/ViewPopupDetail.hpp>
#include <velk/screens/ViewSingleSelect.hpp>
#include <velk/screens/ViewTextArea.hpp>
#include <velk/screens/ViewTextField.hpp>
#include <velk/ui/ImageView.hpp>
#include <velk/ui/Label.hpp>
#include <velk/ui/TextField.hpp>
#include <velk/ui/TextView.hpp>

namespace velk {
namespace {

// Each widget in the sample configuration's branding on a 390 x 844 window, saved as a picture for people to
// look at (in $VELK_PICTURES_DIR when set).
class WidgetPicturesTest : public testing::WidgetFixture {
protected:
    void SetUp() override {
        WidgetFixture::SetUp();
        window->setBackgroundColor(gfx::Color::whiteColor());
        // An empty variable counts as unset, and the pictures then go to the fixture's temporary
        // directory.
        if (const char* dir = std::getenv("VELK_PICTURES_DIR"); dir && *dir) folder = dir;
        std::filesystem::create_directories(folder);
    }
    void save(const std::string& name) {
        // One second on the manual clock.
        driver.advance(1);  // slides and fades come to rest
        window->layoutIfNeeded();
        EXPECT_TRUE(driver.savePNG(folder + "/" + name + ".png"));
    }

    testing::TempDir temp;
    std::string folder = temp.path();
};

TEST_F(WidgetPicturesTest, Fields) {
    // Single-line fields are placed 90 points apart, from y 40 to 310. The text areas start at 400
    // and 580 because they are taller.
    auto email = place(ui::View::loadFromNib<ViewTextField>(), 40);
    email->titleString = "Email*";
    email->placeHolderString = "name@example.com";
    email->updateView();
    auto filled = place(ui::View::loadFromNib<ViewTextField>(), 130);
    filled->titleString = "Email (optional)";
    filled->updateView();
    filled->textFieldMessage.lock()->setText("ann@example.com");

    auto category = place(ui::View::loadFromNib<ViewSingleSelect>(), 220);
    category->labelTitle.lock()->setText("What is it about?");
    category->placeHolderString = "Select a Category*";
    category->updateView();
    auto chosen = place(ui::View::loadFromNib<ViewSingleSelect>(), 310);
    chosen->labelTitle.lock()->setText("Where did it happen?");
    chosen->updateView();
    // Showing a chosen row replaces the placeholder with "Display".
    chosen->updateDetailsInfo(rows({"Display"})[0]);

    auto comment = place(ui::View::loadFromNib<ViewTextArea>(), 400);
    comment->labelTitle.lock()->setText("Comments*");
    comment->updateView();
    auto written = place(ui::View::loadFromNib<ViewTextArea>(), 580);
    written->labelTitle.lock()->setText("Describe your idea");
    written->textReason.lock()->setText("An offline mode for the reports screen, so I can read them on the train.");
    written->updateView();
    save("fields");
}

TEST_F(WidgetPicturesTest, PopupList) {
    auto select = place(ui::View::loadFromNib<ViewSingleSelect>());
    select->mainWindow = window;
    select->detailDictionay = config;
    select->selectType = "Where did it happen?";
    select->placeHolderString = "Select a Category*";
    *select->arrayOfList = rows({"Crash", "Display", "Account", "A longer category name that needs a second line to show"});
    select->updateView();
    // Row 1 is marked as chosen in the list.
    select->updateDetailsInfo((*select->arrayOfList)[1]);
    select->openPopupDetails();
    save("popup-list");

    auto empty = place(ui::View::loadFromNib<ViewSingleSelect>());
    empty->mainWindow = window;
    empty->detailDictionay = config;
    empty->selectType = "Which area?";
    // The first popup is removed so the second picture shows only the popup of the field that was
    // given no rows.
    for (const auto& view : driver.findAllByClass("ViewPopupDetail")) view->removeFromSuperview();
    empty->openPopupDetails();
    save("popup-list-empty");
}

TEST_F(WidgetPicturesTest, CategoryChips) {
    auto view = ui::View::loadFromNib<CategoriesView>();
    view->setFrame({20, 40, 350, 200});
    window->addSubview(view);
    // The chips read "categoryName" rather than rows()' default "name" key.
    view->listOfCategory = rows({"Design", "Performance", "Content"}, "categoryName");
    view->categoryString = "Performance";
    view->updateCategoryView();

    auto chip = ui::View::loadFromNib<SubCategoryView>();
    chip->setFrame({20, 260, 350, 40});
    chip->labelCategory.lock()->setText("Slow to start");
    // The highlighted image shows the selected state of a single chip.
    chip->imageSelect.lock()->setHighlighted(true);
    window->addSubview(chip);

    auto file = ui::View::loadFromNib<FileAttachmentView>();
    file->setFrame({20, 330, 120, 120});
    window->addSubview(file);
    save("category-chips-and-file");
}

TEST_F(WidgetPicturesTest, CategorySelection) {
    auto panel = std::make_shared<CategorySelectionView>(config, rows({"Design", "Performance", "Content"}), nullptr);
    panel->setFrame(window->bounds());
    window->addSubview(panel);
    window->layoutIfNeeded();
    // Index 1 selects "Performance" of the three categories.
    panel->selectCategory(1);
    save("category-selection");
}

}  // namespace
}  // namespace velk
