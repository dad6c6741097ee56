/*
 * Tests the category popup that a single-select field opens over the window. The fixture's open()
 * builds the field from the sample configuration, gives it a list of rows, opens the popup and
 * then finds the popup by class through the driver rather than keeping it. The selection closure
 * records each chosen row together with the field's label text at that moment. This lets a test
 * show that the label changes before the closure runs. Closing is checked in three timed stages:
 * the box slides to kClosedBoxY, the popup fades, and then it leaves its superview. A
 * parameterised suite checks how the corner radius is read from the branding text.
 */
#include <gtest/gtest.h>

#include "WidgetFixture.hpp"
#include "support/ConsoleCapture.hpp"
#include <velk/agent/ColorHex.hpp>
#include <velk/screens/CellPopup.hpp>
#include <velk/screens/ViewPopupDetail.hpp>
#include <velk/screens/ViewSingleSelect.hpp>
#include <velk/ui/Button.hpp>
#include <velk/ui/ImageView.hpp>
#include <velk/ui/Label.hpp>
#include <velk/ui/TableView.hpp>

namespace velk {
namespace {

class PopupListTest : public testing::WidgetFixture {
protected:
    // A category field over the window, opened on three rows.
    std::shared_ptr<ViewPopupDetail> open(MutableDictionaryList list = rows({"Crash", "Display", "Account"})) {
        // place() gives the field a 350-point width at y 40; the popup itself is checked against
        // the whole window's bounds.
        select = place(ui::View::loadFromNib<ViewSingleSelect>());
        select->mainWindow = window;
        select->detailDictionay = config;
        select->selectType = "Where did it happen?";
        select->placeHolderString = "Select a Category*";
        *select->arrayOfList = std::move(list);
        // The closure reads the field's label when it is called, so labelWhenChosen shows what the
        // label held at the moment the closure ran.
        select->closureDidSelectCategory = [this](const MutableDictionary& row) {
            chosen.push_back(row);
            labelWhenChosen = select->textFieldMessage.lock()->text();
        };
        select->updateView();
        select->openPopupDetails();
        window->layoutIfNeeded();
        return popup();
    }
    // Looking the popup up by class on each call, instead of storing it, means this returns null
    // once the popup has left the window, which is how tests prove it is gone.
    std::shared_ptr<ViewPopupDetail> popup() const {
        auto found = driver.findAllByClass("ViewPopupDetail");
        return found.empty() ? nullptr : std::static_pointer_cast<ViewPopupDetail>(found.front());
    }
    std::shared_ptr<CellPopup> cell(int row) const {
        // Row numbers are in section 0. dynamic_pointer_cast yields null if the table returns a
        // cell of another class.
        return std::dynamic_pointer_cast<CellPopup>(popup()->tableViewList.lock()->cellForRow({0, row}));
    }

    std::shared_ptr<ViewSingleSelect> select;
    std::vector<MutableDictionary> chosen;
    std::string labelWhenChosen;
};

TEST_F(PopupListTest, SlidesItsBoxIntoTheMiddle) {
    auto list = open();
    auto box = list->viewBox.lock();
    EXPECT_EQ(list->frame(), window->bounds());
    EXPECT_EQ(list->labelTitle.lock()->text(), "Where did it happen?");
    // 844 is the fixture window's height, so the box is centred: a 400-high box would sit at y
    // 222.
    EXPECT_EQ(box->frame().y(), (844 - box->frame().height()) / 2);
    EXPECT_EQ(box->layer().cornerRadius, 12);  // "12px" in the sample branding
    // The title sits on a band of the brand colour its light colour is chosen for.
    EXPECT_EQ(list->viewTitleBand.lock()->backgroundColor(), colorFromHex("#3A5BD9"));
    EXPECT_EQ(list->labelTitle.lock()->textColor(), colorFromHex("#E3E9FF"));
    EXPECT_TRUE(list->labelNoReason.lock()->isHidden());
    EXPECT_EQ(list->tableViewList.lock()->numberOfRows(0), 3);
}

TEST_F(PopupListTest, AChoiceReachesTheLabelThenTheClosureThenThePopupSlidesAway) {
    auto list = open();
    auto row = (*select->arrayOfList)[1];
    ASSERT_TRUE(driver.tap(*cell(1)->buttonSelect.lock()));
    ASSERT_EQ(chosen.size(), 1u);
    EXPECT_EQ(chosen[0], row);  // the very row of the list
    EXPECT_EQ(labelWhenChosen, "Display");

    auto box = list->viewBox.lock();
    // The box is already at its closed position right after the tap, before any time passes; only
    // the alpha and the removal wait on the clock.
    EXPECT_EQ(box->frame().y(), ViewPopupDetail::kClosedBoxY);
    driver.advance(ViewPopupDetail::kSlideDuration);
    EXPECT_EQ(list->alpha(), 0);
    // After the slide alone the popup is invisible but still attached; it is detached only after
    // the fade duration as well.
    EXPECT_TRUE(list->superviewPtr());
    driver.advance(ViewPopupDetail::kFadeDuration);
    EXPECT_FALSE(list->superviewPtr());
    EXPECT_FALSE(popup());
}

TEST_F(PopupListTest, TheRowShownByTheFieldIsMarkedBlue) {
    auto list = open();
    const gfx::Color grey = gfx::Color::rgba(0.5, 0.5, 0.5);
    // With nothing chosen yet, every row's mark is grey.
    for (int row = 0; row < 3; ++row) EXPECT_EQ(cell(row)->selection_Image.lock()->tintColor(), grey) << row;

    testing::ConsoleCapture console;
    // Choosing row 2 through the field changes nothing visible until the table reloads and the
    // window lays out again.
    select->updateDetailsInfo((*select->arrayOfList)[2]);
    list->tableViewList.lock()->reloadData();
    window->layoutIfNeeded();
    EXPECT_EQ(cell(2)->selection_Image.lock()->tintColor(), gfx::Color::rgba(0, 0, 1));
    EXPECT_EQ(cell(0)->selection_Image.lock()->tintColor(), grey);
    EXPECT_TRUE(console.contains("----------------Account"));
}

TEST_F(PopupListTest, AnEmptyListSaysSoAndStillCloses) {
    // No rows: the notice is shown and the table hidden, and the close button still takes the same
    // slide-and-fade path without calling the closure.
    auto list = open({});
    EXPECT_FALSE(list->labelNoReason.lock()->isHidden());
    EXPECT_TRUE(list->tableViewList.lock()->isHidden());
    ASSERT_TRUE(driver.tap(*list->buttonClosePoPUp.lock()));
    driver.advance(ViewPopupDetail::kSlideDuration + ViewPopupDetail::kFadeDuration);
    EXPECT_FALSE(popup());
    EXPECT_TRUE(chosen.empty());
}

TEST_F(PopupListTest, ATagOutsideTheListDoesNothing) {
    auto list = open();
    // The tags -1, 3 (one past the last of three rows) and 100 all fall outside the list. The box
    // staying centred shows the popup did not start closing.
    for (int tag : {-1, 3, 100}) {
        auto stray = std::make_shared<ui::Button>();
        stray->setTag(tag);
        list->selectItemDetail(stray);
    }
    EXPECT_TRUE(chosen.empty());
    EXPECT_EQ(list->viewBox.lock()->frame().y(), (844 - list->viewBox.lock()->frame().height()) / 2);
}

TEST_F(PopupListTest, ClosingCompletionsLeaveAPopupThatIsGone) {
    std::weak_ptr<ViewPopupDetail> weak;
    {
        auto list = open();
        weak = list;
        // Closing starts timed slide and fade steps; dropping every test-held reference to the
        // popup and the field before they run shows those steps keep no strong reference to it.
        list->closePopup();
        list->removeFromSuperview();
    }
    select.reset();
    EXPECT_TRUE(weak.expired());
    driver.advance(ViewPopupDetail::kSlideDuration + ViewPopupDetail::kFadeDuration);
    EXPECT_FALSE(popup());
}

struct RadiusCase {
    const char* name;
    std::optional<std::string> radius;
    double expected;
};

class PopupRadius : public PopupListTest, public ::testing::WithParamInterface<RadiusCase> {};

// The key is always erased first, so "absent" really has no value. "px" and "wide" give no number
// and read as 0, and "6.5px" keeps its fraction.
TEST_P(PopupRadius, ComesFromTheBrandingText) {
    const RadiusCase& c = GetParam();
    // config belongs to this test's own fixture instance, so the edit does not reach other cases.
    auto& branding = config["branding"];
    branding.erase("branding-velk-card-border-radius");
    if (c.radius) branding["branding-velk-card-border-radius"] = *c.radius;
    EXPECT_EQ(open()->viewBox.lock()->layer().cornerRadius, c.expected);
}

const RadiusCase kRadiusCases[] = {
    {"absent", std::nullopt, 8}, {"pixels", "12px", 12}, {"pxAlone", "px", 0}, {"noNumber", "wide", 0}, {"decimal", "6.5px", 6.5},
};

// The name generator turns each case's name into the test name, so the names must be unique and
// contain only letters and digits.
INSTANTIATE_TEST_SUITE_P(Cases, PopupRadius, ::testing::ValuesIn(kRadiusCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace velk
