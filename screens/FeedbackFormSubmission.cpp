/*
 * Runs the submit button's path: it pauses any playing recording, requires a network connection,
 * collects the chosen sub-category names, logs the form state and then checks the inputs in a
 * fixed order. It either shows the first failure in an alert or passes every field and
 * configuration value to the view model's submitReport. The checks read the rating view and the
 * three field controls. The sub-category step and the log both read arrayOfSubList rows, which
 * hold "name" and "selected".
 */
#include <velk/screens/FeedbackFormViewController.hpp>

#include <sstream>

#include <velk/agent/AppManager.hpp>
#include <velk/agent/ConfigurationDocument.hpp>
#include <velk/base/Console.hpp>
#include <velk/capture/VLAttachmentView.hpp>
#include <velk/net/Reachability.hpp>
#include <velk/screens/ViewSingleSelect.hpp>
#include <velk/screens/ViewTextArea.hpp>
#include <velk/screens/ViewTextField.hpp>
#include <velk/ui/Label.hpp>
#include <velk/ui/StarRatingView.hpp>
#include <velk/ui/TextField.hpp>
#include <velk/ui/TextView.hpp>

namespace velk {
namespace {

// The wrapper views hold their inner controls weakly, so a control that has already been released
// reads as the empty string and a required-field check counts it as not filled in.
template <typename Control>
std::string textOf(const std::weak_ptr<Control>& control) {
    auto locked = control.lock();
    return locked ? locked->text() : std::string();
}

// A row whose "selected" is false or 0; a row without one is not.
bool isUnselected(const MutableDictionary& row) {
    // A null or non-object row is not unselected either. For example, {"selected": false} and
    // {"selected": 0} give true, while {"selected": 1} and {} give false.
    if (!row || !row->is_object()) {
        return false;
    }
    const auto selected = row->find("selected");
    return selected != row->end() && ((selected->is_boolean() && !selected->get<bool>()) ||
                                      (selected->is_number() && selected->get<double>() == 0));
}

}  // namespace

std::optional<std::string> FeedbackFormViewController::validationMessage() const {
    // Alert texts come from the localization table by key; the category alert is the one
    // exception, a fixed constant.
    const auto lookUp = [this](std::string_view key) { return ConfigurationDocument::localizedText(localization, key); };
    // The first failing check wins, so with both a rating and an e-mail required and neither
    // given, only the rating alert shows.
    if (viewModel.isRatingRequired && starRatingView->value() == 0) {
        return lookUp("velk_feedback_rating_alert_error");
    }
    const std::string email = textOf(emailTextField->textFieldMessage);
    if (viewModel.isEmailRequired() && email.empty()) {
        return lookUp("velk_feedback_email_empty_error");
    }
    // Either placeholder means no category: the report would go without the one it requires.
    const std::string category = textOf(categoryTextField->textFieldMessage);
    if (viewModel.isCategoryRequired() &&
        (category.empty() || category == kSelectCategoryRequired || category == kSelectCategory)) {
        return std::string(kCategoryRequiredMessage);
    }
    if (viewModel.isCommentRequired() && textOf(commentTextView->textReason).empty()) {
        return lookUp("velk_feedback_comment_alert_error");
    }
    // A typed e-mail is format-checked even when it is not required; an empty, optional e-mail
    // passes.
    if (!email.empty() && !FeedFormViewModel::isValidEmail(email)) {
        return lookUp("velk_feedback_email_alert_error");
    }
    return std::nullopt;
}

// What the submit step sees; the rows hold configured names and the user's choices, nothing typed.
void FeedbackFormViewController::logSubmitState() const {
    base::Value rows = base::Value::array();
    // Starts true, so an empty list logs true; a single row with selected 1 turns it false for
    // good.
    bool allSelectedAreZero = true;
    for (const MutableDictionary& row : arrayOfSubList) {
        rows.push_back(row ? *row : base::Value());
        allSelectedAreZero = allSelectedAreZero && isUnselected(row);
    }
    auto& console = base::console();
    console.print("array---------" + base::describeJSON(rows));
    console.print("allSelectedAreZero---------" + std::string(allSelectedAreZero ? "true" : "false"));
    console.print("ratingrequired-------" + std::string(viewModel.isRatingRequired ? "true" : "false"));
    std::ostringstream stars;
    stars << starRatingView->value();
    console.print("starRatingView-------" + stars.str());
}

// The checks in order, the first failure said in an alert; nothing the user entered is changed by a failure.
void FeedbackFormViewController::submitButtonTapped() {
    // Playback of a previewed recording stops before any alert, whether or not the submission goes
    // on.
    if (recordingView) {
        recordingView->pausePlayer();
    }
    auto& app = AppManager::shared();
    // This runs before validation, so offline the user sees only the connection alert, whatever
    // the fields hold.
    if (!net::Reachability::isConnectedToNetwork()) {
        app.showAlert(ConfigurationDocument::localizedText(localization, "velk_api_exception_error"),
                      mainWindow.lock());
        return;
    }
    std::vector<std::string> subCategories;
    for (const MutableDictionary& row : arrayOfSubList) {
        // Only rows whose selected reads as the whole number 1 are sent. For example, [{A,
        // selected 1}, {B, selected 0}, {C}] sends [A].
        if (row && row->is_object() && base::wholeNumber(*row, "selected") == 1) {
            subCategories.push_back(base::textOr(*row, "name"));
        }
    }
    logSubmitState();
    if (const std::optional<std::string> message = validationMessage()) {
        app.showAlert(*message, mainWindow.lock());
        return;
    }
    // The rating is truncated to int, and a missing uploadFileMaxSize is sent as 0.
    viewModel.submitReport(static_cast<int>(starRatingView->value()), textOf(emailTextField->textFieldMessage),
                           textOf(categoryTextField->textFieldMessage), textOf(commentTextView->textReason),
                           stringProId, stringOrgId, stringVersion, delegate.lock(), std::move(subCategories),
                           mainWindow.lock(),
                           base::wholeNumber(detailDictionay, "uploadFileMaxSize").value_or(0),
                           base::flagOr(detailDictionay, "captureSystemDetails"));
}

}  // namespace velk
