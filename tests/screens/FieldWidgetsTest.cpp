/*
 * Tests the form field widgets loaded from nibs and placed by the widget fixture: the text area,
 * the text field and the single select. It covers the text area's length limit and placeholder,
 * what each widget hands its delegate depending on the delegate's class, and how the report form's
 * support view is raised and lowered around editing. The textArea and textField helpers build
 * configured widgets. The driver types, deletes, presses return and hides the keyboard as a user
 * would. Legacy views receive copied text, RecordingForm records raises and lowers, and a delegate
 * of any other class gets nothing.
 */
#include <gtest/gtest.h>

#include "WidgetFixture.hpp"
#include <velk/base/Text.hpp>
#include <velk/legacy/FeatureFeedbackView.hpp>
#include <velk/legacy/FeedbackFormView.hpp>
#include <velk/legacy/ReportBugFormView.hpp>
#include <velk/screens/ViewSingleSelect.hpp>
#include <velk/screens/ViewTextArea.hpp>
#include <velk/screens/ViewTextField.hpp>
#include <velk/ui/Label.hpp>
#include <velk/ui/TextField.hpp>
#include <velk/ui/TextView.hpp>

namespace velk {
namespace {

class FieldWidgetsTest : public testing::WidgetFixture {
protected:
    std::shared_ptr<ViewTextArea> textArea(const std::string& max = "") {
        auto area = place(ui::View::loadFromNib<ViewTextArea>());
        // The limit is given as a string and applied by updateView; per the cases, both "" and "0"
        // mean no limit.
        area->stringMax = max;
        area->updateView();
        return area;
    }
    std::shared_ptr<ViewTextField> textField(const std::shared_ptr<base::Object>& owner) {
        auto field = place(ui::View::loadFromNib<ViewTextField>());
        field->delegate = owner;
        // Set before updateView so the placeholder test can compare these exact strings.
        field->titleString = "Email*";
        field->placeHolderString = "name@example.com";
        field->updateView();
        return field;
    }
};

struct LimitCase {
    const char* name;
    const char* max;
    const char* text;       // already in the view
    // Location and length of the span being replaced, counted in UTF-16 units as the platform
    // reports them.
    ui::TextRange range;    // UTF-16 units
    const char* replacement;
    bool allowed;
};

class TextAreaLimit : public FieldWidgetsTest, public ::testing::WithParamInterface<LimitCase> {};

TEST_P(TextAreaLimit, JudgesTheTextAnEditWouldLeave) {
    const LimitCase& c = GetParam();
    auto area = textArea(c.max);
    auto input = area->textReason.lock();
    input->setText(c.text);
    // The limit is judged on the text the edit would leave. For example, "abcde" with units 1 to 3
    // replaced by "xyz" leaves "axyze", 5 characters, which is allowed at a limit of 5.
    EXPECT_EQ(area->textViewShouldChangeTextInRange(*input, c.range, c.replacement), c.allowed);
}

// Characters are counted as user-perceived characters. The two-regional-indicator flag is 4 UTF-16
// units, and "e" plus a combining accent is 2, but each counts as one, so "abcd" plus either makes
// 5 and is allowed. "+3" is read as 3, so "ab"+"cd" is refused. A deletion that still leaves
// "abcde" over a limit of 3 is refused, while "abcd" down to "abc" is allowed.
const LimitCase kLimitCases[] = {
    {"noLimit", "", "", {0, 0}, "a long comment that goes on and on", true},
    {"zeroIsNoLimit", "0", "abcdefghij", {10, 0}, "klm", true},
    {"fifthCharacter", "5", "abcd", {4, 0}, "e", true},
    {"sixthCharacter", "5", "abcde", {5, 0}, "f", false},
    {"pasteRefusedAsAWhole", "5", "abc", {3, 0}, "def", false},
    {"replacingKeepsItShort", "5", "abcde", {1, 3}, "xyz", true},
    {"flagIsOneCharacter", "5", "abcd", {4, 0}, "\U0001F1E9\U0001F1EA", true},
    {"combiningAccentIsOneCharacter", "5", "abcd", {4, 0}, "e\u0301", true},
    {"plusSign", "+3", "ab", {2, 0}, "cd", false},
    {"deletionStillTooLong", "3", "abcdef", {5, 1}, "", false},
    {"deletionDownToTheLimit", "3", "abcd", {3, 1}, "", true},
};

// Each instance is named after its case so failures show the case name.
INSTANTIATE_TEST_SUITE_P(Cases, TextAreaLimit, ::testing::ValuesIn(kLimitCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(FieldWidgetsTest, TextAreaPlaceholderFollowsTheText) {
    auto area = textArea();
    auto placeholder = area->labelPlaceHolder.lock();
    // The default placeholder shows on empty text, hides once any character is typed and returns
    // when the text is deleted.
    EXPECT_EQ(placeholder->text(), "Write your comments here");
    EXPECT_FALSE(placeholder->isHidden());
    ASSERT_TRUE(driver.typeText(*area->textReason.lock(), "H"));
    EXPECT_TRUE(placeholder->isHidden());
    driver.deleteBackward();
    EXPECT_FALSE(placeholder->isHidden());
    driver.typeText("Hi");
    // Setting text directly needs updateView to bring the placeholder in line.
    area->updateView();
    EXPECT_TRUE(placeholder->isHidden());
}

TEST_F(FieldWidgetsTest, TextAreaHandsALegacyOwnerTheTrimmedTextAndTheReportFormNothing) {
    auto legacy = std::make_shared<ReportBugFormView>();
    auto area = textArea();
    area->delegate = legacy;
    // Text typed through the driver reaches the legacy owner trimmed at both ends, with the inner
    // double space kept. Text set directly is copied when the keyboard hides.
    ASSERT_TRUE(driver.typeText(*area->textReason.lock(), "  It  broke\n"));
    EXPECT_EQ(legacy->stringComment, "It  broke");
    area->textReason.lock()->setText(" again ");
    driver.hideKeyboard();
    EXPECT_EQ(legacy->stringComment, "again");

    auto form = std::make_shared<testing::RecordingForm>();
    auto formArea = textArea();
    formArea->delegate = form;
    ASSERT_TRUE(driver.typeText(*formArea->textReason.lock(), "text"));
    driver.hideKeyboard();
    // A RecordingForm owner is neither raised nor lowered by the text area.
    EXPECT_TRUE(form->raises.empty());
    EXPECT_EQ(form->lowers, 0);
}

// A long text from the host's input goes in whole, or up to the limit, without a count of the whole text for
// every character.
TEST_F(FieldWidgetsTest, ALongCommitIsKeptWholeOrCutAtTheLimit) {
    std::string text;
    // Builds a text of over 256 KiB from "wordN " pieces, then adds "end".
    for (int i = 0; text.size() < 256 * 1024; ++i) text += "word" + std::to_string(i) + " ";
    text += "end";
    for (const char* max : {"", "1000"}) {
        SCOPED_TRACE(max);
        auto legacy = std::make_shared<ReportBugFormView>();
        auto area = textArea(max);
        area->delegate = legacy;
        ASSERT_TRUE(driver.typeText(*area->textReason.lock(), text));
        // All characters are ASCII, so the first 1000 bytes are exactly the 1000 characters the
        // limit keeps.
        const std::string kept = *max ? text.substr(0, 1000) : text;
        EXPECT_EQ(area->textReason.lock()->text(), kept);
        EXPECT_EQ(legacy->stringComment, base::trim(kept));
        // Removed so the next pass's area does not sit beside this one.
        area->removeFromSuperview();
    }
}

TEST_F(FieldWidgetsTest, PlaceholdersShowExactlyTheGivenText) {
    // The exact text must hold in both the light and dark styles.
    for (bool dark : {false, true}) {
        auto select = place(ui::View::loadFromNib<ViewSingleSelect>());
        select->isDark = dark;
        select->placeHolderString = "Select a Category*";
        select->updateView();
        EXPECT_EQ(select->textFieldMessage.lock()->text(), "Select a Category*") << dark;

        auto field = textField(nullptr);
        field->isDark = dark;
        field->updateView();
        EXPECT_EQ(field->textFieldMessage.lock()->placeholder(), "name@example.com") << dark;
        EXPECT_EQ(field->labelTitle.lock()->text(), "Email*") << dark;
    }
}

TEST_F(FieldWidgetsTest, TextFieldGivesItsTextToALegacyOwnerWhenEditingEnds) {
    auto legacy = std::make_shared<FeatureFeedbackView>();
    auto field = textField(legacy);
    auto input = field->textFieldMessage.lock();
    ASSERT_TRUE(driver.typeText(*input, "ann@example.com"));
    // Typing alone copies nothing to the legacy owner.
    EXPECT_EQ(legacy->userEmail, "");
    // Return closes the keyboard and inserts nothing; the end of editing copies the text.
    EXPECT_TRUE(driver.pressReturn());
    EXPECT_FALSE(input->isEditing());
    EXPECT_EQ(input->text(), "ann@example.com");
    EXPECT_EQ(legacy->userEmail, "ann@example.com");
}

// The form's support view catches taps over the form: it must go whenever editing ends.
TEST_F(FieldWidgetsTest, TheReportFormsSupportViewGoesWhenEditingEnds) {
    auto form = std::make_shared<testing::RecordingForm>();
    auto field = textField(form);
    auto input = field->textFieldMessage.lock();

    // Tap on the field's frame: raised once, though editing begins through the widget too.
    field->openPopupDetails();
    EXPECT_TRUE(input->isEditing());
    // Exactly one raise, with kFormRaise, even though editing also begins through the widget.
    EXPECT_EQ(form->raises, std::vector<int>{ViewTextField::kFormRaise});
    driver.hideKeyboard();
    EXPECT_FALSE(form->supportViewShown());

    // The form takes the input's delegate, as it does for its own fields: ending still lowers it.
    auto formsOwnHandlers = std::make_shared<ui::TextFieldDelegate>();
    input->setDelegate(formsOwnHandlers);
    field->openPopupDetails();
    EXPECT_TRUE(form->supportViewShown());
    driver.hideKeyboard();
    EXPECT_FALSE(form->supportViewShown());

    // A field that cannot edit leaves nothing behind.
    input->setEnabled(false);
    field->openPopupDetails();
    EXPECT_FALSE(form->supportViewShown());
    // Every raise was matched by a lower, so nothing was left behind.
    EXPECT_EQ(form->raises.size(), form->lowers);
}

TEST_F(FieldWidgetsTest, OwnersOfOtherClassesGetNothing) {
    auto stranger = std::make_shared<ui::View>();
    auto field = textField(stranger);
    // A plain view as owner gets nothing, and the typed text still stays in the input.
    ASSERT_TRUE(driver.typeText(*field->textFieldMessage.lock(), "x@y.z"));
    driver.hideKeyboard();
    auto area = textArea();
    area->delegate = stranger;
    ASSERT_TRUE(driver.typeText(*area->textReason.lock(), "text"));
    EXPECT_EQ(area->textReason.lock()->text(), "text");
}

// A chosen category row brings its sub-category rows to a legacy owner, none of them selected.
TEST_F(FieldWidgetsTest, SubCategoryRowsFollowTheChosenCategory) {
    auto legacy = std::make_shared<FeedbackFormView>();
    auto field = textField(legacy);
    auto crash = std::make_shared<base::Value>(base::Value{{"name", "Crash"}, {"feedbacks", {"On start-up", "While saving"}}});
    auto account = std::make_shared<base::Value>(base::Value{{"name", "Account"}, {"feedbacks", {"Cannot sign in"}}});

    // The category name fills the input and is copied to the legacy owner's userEmail. Each
    // sub-category name becomes a row marked unselected.
    field->updateDetailsInfo(crash);
    EXPECT_EQ(field->textFieldMessage.lock()->text(), "Crash");
    EXPECT_EQ(legacy->userEmail, "Crash");
    ASSERT_EQ(legacy->arrayOfSubList.size(), 2u);
    EXPECT_EQ(*legacy->arrayOfSubList[1], (base::Value{{"name", "While saving"}, {"selected", false}}));

    // A new category replaces the previous rows rather than adding to them, so only one row
    // remains.
    field->updateDetailsInfo(account);
    ASSERT_EQ(legacy->arrayOfSubList.size(), 1u);
    EXPECT_EQ(base::textOr(*legacy->arrayOfSubList[0], "name"), "Cannot sign in");
}

}  // namespace
}  // namespace velk
