/*
 * Tests how the feedback form reacts to the on-screen keyboard. It checks the scroll view's bottom
 * inset, scrolling the edited comment into view, and ending editing by Done, by a tap outside the
 * fields or by return. It also checks that the form stops listening once it is dismissed or
 * closed. The fixture gives the test keyboard a fixed height, and the driver shows, hides and
 * types through that keyboard while the form receives its notifications. Some tests attach a
 * VelkAgentManager as delegate to see whether closing the form shows its floating custom button
 * again.
 */
#include <velk/screens/FeedbackFormViewController.hpp>

#include <gtest/gtest.h>

#include "screens/FormFixture.hpp"
#include <velk/agent/CustomButtonView.hpp>
#include <velk/agent/VelkAgentManager.hpp>
#include <velk/base/NotificationCenter.hpp>
#include <velk/screens/VLNavigationbarView.hpp>
#include <velk/screens/ViewTextArea.hpp>
#include <velk/screens/ViewTextField.hpp>
#include <velk/ui/Button.hpp>
#include <velk/ui/Keyboard.hpp>
#include <velk/ui/Label.hpp>
#include <velk/ui/ScrollView.hpp>
#include <velk/ui/TextField.hpp>
#include <velk/ui/TextView.hpp>

namespace velk {
namespace {

// Height of the keys alone. The keyboard frame measured later is taller than this because it
// includes the bar above the keys.
constexpr double kKeyboardHeight = 336;

class FeedbackFormKeyboardTest : public testing::FormFixture {
protected:
    void SetUp() override {
        FormFixture::SetUp();
        // Set after the base SetUp so it applies to the fixture's window; a test that switches
        // windows with useWindow sets it again for the new one.
        ui::Keyboard::of(*window).setHeight(kKeyboardHeight);
    }
};

TEST_F(FeedbackFormKeyboardTest, EditingTheCommentScrollsItsTopClearOfTheKeyboard) {
    // Runs on a tall and a small phone, so the scrolling has to work whatever space is left above
    // the keyboard.
    for (const Phone& phone : {kTallPhone, kSmallPhone}) {
        SCOPED_TRACE(phone.size.height);
        useWindow(phone);
        ui::Keyboard::of(*window).setHeight(kKeyboardHeight);
        auto form = open(FeedbackType::feedback);
        auto comment = form->commentTextView->textReason.lock();
        ASSERT_TRUE(driver->typeText(*comment, "It crashed"));
        driver->advance(1);

        EXPECT_EQ(form->activeField, comment);
        // The keyboard with the Done bar above it.
        const gfx::Rect keyboard = ui::Keyboard::of(*window).frame();
        EXPECT_GT(keyboard.height(), kKeyboardHeight);
        // Both the content inset and the indicator inset equal the full keyboard frame height,
        // Done bar included.
        EXPECT_EQ(form->scrollViewMain->contentInset().bottom, keyboard.height());
        EXPECT_EQ(form->scrollViewMain->scrollIndicatorInsets().bottom, keyboard.height());
        const gfx::Rect field = inWindow(*comment);
        const gfx::Rect scroll = inWindow(*form->scrollViewMain);
        EXPECT_DOUBLE_EQ(field.y(), scroll.y() + 50) << "50 points below the top of the scroll view";
        // Once scrolled, the field's top sits 50 points below the scroll view's top, and its first
        // 40 points must still end above the keyboard's top.
        EXPECT_LT(field.y() + 40, keyboard.y()) << "the lines being typed stay above the keyboard";
        EXPECT_TRUE(form->commentTextView->labelPlaceHolder.lock()->isHidden());
        form->closeView();
    }
}

TEST_F(FeedbackFormKeyboardTest, DoneAndATapOutsideTheFieldsEndEditing) {
    auto form = open(FeedbackType::bug);
    auto comment = form->commentTextView->textReason.lock();
    ASSERT_TRUE(driver->typeText(*comment, "x"));
    ASSERT_TRUE(driver->tapDone());
    driver->advance(1);
    EXPECT_FALSE(comment->isFirstResponder());
    EXPECT_FALSE(ui::Keyboard::of(*window).isVisible());
    EXPECT_EQ(form->activeField, nullptr);
    // With no field active, the bottom inset returns to 0.
    EXPECT_EQ(form->scrollViewMain->contentInset().bottom, 0);

    ASSERT_TRUE(driver->typeText(*comment, "y"));
    const gfx::Rect title = inWindow(*form->commentTextView->labelTitle.lock());
    // The comment's title label lies outside the editable views, so a tap on it counts as a tap
    // outside the fields.
    EXPECT_TRUE(driver->tapAt({title.midX(), title.midY()})) << "a tap beside the fields";
    driver->advance(1);
    EXPECT_FALSE(comment->isFirstResponder());
    EXPECT_FALSE(ui::Keyboard::of(*window).isVisible());
    EXPECT_EQ(comment->text(), "xy") << "ending editing keeps the text";

    // Focuses the comment without typing, then deleteBackward(2) removes both characters of "xy",
    // leaving it empty.
    ASSERT_TRUE(driver->typeText(*comment, ""));
    driver->deleteBackward(2);
    EXPECT_FALSE(form->commentTextView->labelPlaceHolder.lock()->isHidden()) << "an empty comment shows the hint";
}

TEST_F(FeedbackFormKeyboardTest, AKeyboardWithNothingEditedOnlyInsetsTheScrollView) {
    auto form = open(FeedbackType::feedback);
    const gfx::Point offset = form->scrollViewMain->contentOffset();
    driver->showKeyboard();
    EXPECT_EQ(form->scrollViewMain->contentInset().bottom, ui::Keyboard::of(*window).frame().height());
    // With nothing being edited there is no field to reveal, so the content offset must not move;
    // only the inset follows the keyboard.
    EXPECT_EQ(form->scrollViewMain->contentOffset(), offset);
    driver->hideKeyboard();
    EXPECT_EQ(form->scrollViewMain->contentInset().bottom, 0);
    // Notifications without a frame or a duration are ignored.
    base::NotificationCenter::defaultCenter().post(ui::Keyboard::kWillShowNotification, nullptr, base::Value::object());
    EXPECT_EQ(form->scrollViewMain->contentInset().bottom, 0);
}

TEST_F(FeedbackFormKeyboardTest, AfterEditingTheEmailNothingCoversTheHeaderAndCloseStillCloses) {
    auto form = open(FeedbackType::feedback);
    auto email = form->emailTextField->textFieldMessage.lock();
    // A tap on the field's frame, beside the input: the widget puts a support view over the header.
    const gfx::Rect box = inWindow(*form->emailTextField->viewField.lock());
    // Four points in from the field's left edge hits its frame outside the text input; that is the
    // tap that makes the form install supportView.
    driver->tapAt({box.x() + 4, box.midY()});
    ASSERT_TRUE(form->supportView);
    // While present, the support view reaches below the top of the close button and so covers it.
    EXPECT_GT(form->supportView->frame().maxY(), inWindow(*form->navigationView->dismissButton).y());
    ASSERT_TRUE(driver->typeText("ann@example.org"));
    EXPECT_EQ(form->activeField, email);

    ASSERT_TRUE(driver->pressReturn());
    EXPECT_FALSE(email->isFirstResponder());
    // Return ends editing and removes the support view, which is what makes the close button
    // tappable again below.
    EXPECT_FALSE(form->supportView);
    EXPECT_EQ(form->activeField, nullptr);
    EXPECT_EQ(email->text(), "ann@example.org");

    EXPECT_TRUE(driver->tap(*form->navigationView->dismissButton));
    EXPECT_EQ(form->superview(), nullptr);
}

TEST_F(FeedbackFormKeyboardTest, DismissingTwiceShowsTheButtonEachTimeAndStopsListeningToTheKeyboard) {
    auto manager = std::make_shared<VelkAgentManager>();
    manager->customButtonView = ui::View::loadFromNib<CustomButtonView>();
    auto form = open(FeedbackType::feedback);
    // The delegate is set after open so that dismiss can reach the manager's floating button.
    form->delegate = manager;
    manager->customButtonView->setHidden(true);
    EXPECT_TRUE(form->isObservingKeyboard());

    // Dismiss is expected to remove the form, put its frame back at y 0, reveal the button and
    // stop keyboard observation.
    form->dismiss();
    EXPECT_EQ(form->superview(), nullptr);
    EXPECT_EQ(form->frame().y(), 0);
    EXPECT_FALSE(manager->customButtonView->isHidden());
    EXPECT_FALSE(form->isObservingKeyboard());
    driver->showKeyboard();
    // The keyboard shown after dismissal must not change the inset, which proves the observer was
    // removed.
    EXPECT_EQ(form->scrollViewMain->contentInset().bottom, 0) << "a closed form ignores the keyboard";
    driver->hideKeyboard();

    manager->customButtonView->setHidden(true);
    // A second dismiss, on a form that is already removed, must still reveal the button again.
    form->dismiss();
    EXPECT_EQ(form->superview(), nullptr);
    EXPECT_FALSE(manager->customButtonView->isHidden());
    form->delegate.reset();
}

TEST_F(FeedbackFormKeyboardTest, TheCategoryChoosersBackButtonClosesWithoutTouchingTheFloatingButton) {
    auto manager = std::make_shared<VelkAgentManager>();
    manager->customButtonView = ui::View::loadFromNib<CustomButtonView>();
    manager->customButtonView->setHidden(true);
    auto form = open(FeedbackType::feedback);
    form->delegate = manager;
    // Unlike dismiss, closeView removes the form and stops observation but leaves the floating
    // button hidden.
    form->closeView();
    EXPECT_EQ(form->superview(), nullptr);
    EXPECT_FALSE(form->isObservingKeyboard());
    EXPECT_TRUE(manager->customButtonView->isHidden());
    form->delegate.reset();
}

}  // namespace
}  // namespace velk
