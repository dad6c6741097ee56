/*
 * Checks the feedback form's validation message against a table of cases. Each case sets which of
 * rating, email, category and comment are required, fills the star rating and the three inputs,
 * and compares validationMessage() with the expected text. A case with no key expects no message.
 * A key equal to the category constant is used as it stands, and any other key is looked up in the
 * app's localization. One form is opened once and reused, so every case must set every field that
 * validation reads.
 */
#include <gtest/gtest.h>

#include "screens/FormFixture.hpp"
#include <velk/agent/ConfigurationDocument.hpp>
#include <velk/screens/ViewSingleSelect.hpp>
#include <velk/screens/ViewTextArea.hpp>
#include <velk/screens/ViewTextField.hpp>
#include <velk/ui/Label.hpp>
#include <velk/ui/StarRatingView.hpp>
#include <velk/ui/TextField.hpp>
#include <velk/ui/TextView.hpp>

namespace velk::testing {
namespace {

class FeedbackFormValidationTest : public FormFixture {};

// The first failed check speaks, in the form's order; a non-empty address is checked even when optional.
TEST_F(FeedbackFormValidationTest, TheFirstFailedCheckGivesItsMessage) {
    // Four requirement flags, the star value, the texts put into the email, category and comment
    // inputs, and the expected message key.
    struct Case {
        const char* name;
        bool rating, email, category, comment;
        double stars;
        std::string address, chosen, text;
        std::optional<std::string> key;  // text-table key, or the fixed text below
    };
    // Held as a std::string so it can both stand in a case's key slot and be told apart from a
    // text-table key at the lookup below.
    const std::string categoryText(FeedbackFormViewController::kCategoryRequiredMessage);
    const Case cases[] = {
        {"rating first", true, true, false, false, 0, "", "", "", "velk_feedback_rating_alert_error"},
        {"email empty", false, true, false, false, 0, "", "", "", "velk_feedback_email_empty_error"},
        {"category placeholder*", false, false, true, false, 0, "", "Select a Category*", "", categoryText},
        {"category placeholder", false, false, true, false, 0, "", "Select a Category", "", categoryText},
        {"comment empty", false, false, true, true, 0, "", "Crash", "", "velk_feedback_comment_alert_error"},
        {"bad optional address", false, false, false, false, 0, "ada@example.c", "", "", "velk_feedback_email_alert_error"},
        {"all good", true, true, true, true, 3, "ada@example.com", "Crash", "Hi", std::nullopt},
        {"nothing required", false, false, false, false, 0, "", "", "", std::nullopt},
    };
    // Opened once for the whole table; each pass overwrites every requirement flag and input
    // before validating.
    auto form = open(FeedbackType::feedback);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        form->viewModel.isRatingRequired = c.rating;
        form->viewModel.setEmailRequired(c.email);
        form->viewModel.setCategoryRequired(c.category);
        form->viewModel.setCommentRequired(c.comment);
        form->starRatingView->setValue(c.stars);
        form->emailTextField->textFieldMessage.lock()->setText(c.address);
        form->categoryTextField->textFieldMessage.lock()->setText(c.chosen);
        form->commentTextView->textReason.lock()->setText(c.text);
        std::optional<std::string> expected;
        if (c.key) {
            // Rating and email are both required and empty in the first case, yet only the rating
            // message is expected, so the checks run in form order. The "bad optional address"
            // case expects the email alert with email not required, because a non-empty address is
            // still checked.
            expected = *c.key == categoryText
                           ? categoryText
                           : ConfigurationDocument::localizedText(AppManager::shared().localization, *c.key);
        }
        EXPECT_EQ(form->validationMessage(), expected);
    }
}

}  // namespace
}  // namespace velk::testing
