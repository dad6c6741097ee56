/*
 * Plays one person sending one report through the tour's Driver. tapButton finds either the
 * chooser or a form opened straight away. openKind taps the kind's card, and answerPanel clears
 * any category panel. fill then reveals and fills each field the form shows, and submit waits for
 * the thank-you view or an alert. Calls share chooser_, form_ and the flags recording what was
 * actually entered. lostInput, keptInputWords and storedRecord judge only those parts. open (or
 * openChooser then openKind) must come first, because the later calls dereference form_.
 */
#include "ReportFiller.hpp"

#include <algorithm>
#include <cmath>

#include "devserver/DevServer.hpp"
#include <velk/agent/CustomButtonView.hpp>
#include <velk/screens/CellPopup.hpp>
#include <velk/screens/FeedbackFormViewController.hpp>
#include <velk/screens/FeedbackView.hpp>
#include <velk/screens/VLNavigationbarView.hpp>
#include <velk/screens/ViewPopupDetail.hpp>
#include <velk/screens/ViewSingleSelect.hpp>
#include <velk/screens/ViewTextArea.hpp>
#include <velk/screens/ViewTextField.hpp>
#include <velk/screens/ViewThanks.hpp>
#include <velk/ui/AlertController.hpp>
#include <velk/ui/AnimationView.hpp>
#include <velk/ui/Button.hpp>
#include <velk/ui/ImageView.hpp>
#include <velk/ui/Label.hpp>
#include <velk/ui/ScrollView.hpp>
#include <velk/ui/StarRatingView.hpp>
#include <velk/ui/TextField.hpp>
#include <velk/ui/TextView.hpp>

namespace {

using velk::FeedbackFormViewController;
using velk::ViewPopupDetail;

constexpr double kKeyboardSeconds = 0.5;
constexpr double kLogoWaitSeconds = 5;
constexpr double kAnimationWaitSeconds = 5;
// Far enough into the thank-you animations that the check mark is drawn.
constexpr double kAnimationPlaySeconds = 1.5;
// The thank-you view takes its survey and skip taps two seconds after it shows.
constexpr double kThanksActionsSeconds = 2.0;
// The gap kept between a revealed view and the header above it or the submit button below it.
constexpr double kRevealMargin = 12;
// reveal and showTop move at most 300 points per swipe and stop after 8 swipes, so they end even
// when a view cannot be placed.
constexpr double kLongestSwipe = 300;
constexpr int kMostSwipes = 8;

// Converts the view's bounds with a null target. The result serves as window coordinates, so
// frames of different views can be compared and passed to tapAt.
velk::gfx::Rect inWindow(const velk::ui::View& view) { return view.convert(view.bounds(), nullptr); }

// Tries the keyboard's Done first and falls back to Return. It then advances the manual clock half
// a second so the keyboard's slide finishes.
void putKeyboardAway(velk::ui::testing::Driver& driver) {
    if (!driver.tapDone()) driver.pressReturn();
    driver.advance(kKeyboardSeconds);
}

}  // namespace

ReportFiller::ReportFiller(Tour& tour, Report report) : tour_(tour), report_(std::move(report)) {}

ReportFiller::~ReportFiller() = default;

// When tapButton went straight to a form, only its category panel is left to answer. Otherwise the
// chooser is showing, and the kind's card is tapped next.
std::optional<std::string> ReportFiller::open() {
    if (auto problem = tapButton()) return problem;
    if (form_) return chooseInPanel();
    return openKind();
}

std::optional<std::string> ReportFiller::openChooser() {
    if (auto problem = tapButton()) return problem;
    // Without a chooser, the button opened a form directly, which this half-step does not expect.
    if (!chooser_) return "the floating button opened the " + report_.kind + " form, not the chooser";
    return std::nullopt;
}

std::optional<std::string> ReportFiller::tapButton() {
    // Records how many records exist before this report. storedRecord and storedMedia then only
    // look at records added after it. The count is 0 without a local server.
    recordsBefore_ = tour_.server ? tour_.server->records().size() : 0;
    auto button = tour_.driver.findByIdentifier("velk.floatingButton.button");
    // The button takes taps again a moment after it opened a form; a person taps it later than that.
    if (button && !button->isUserInteractionEnabled()) tour_.driver.advance(velk::CustomButtonView::kReenableDelay);
    if (!button || !tour_.driver.tap(*button)) return "the floating button is not tappable";
    tour_.driver.advance(FeedbackFormViewController::kSlideDuration);
    // The chooser counts as opened only when its view is attached to a superview.
    if (tour_.manager.feedbackView && tour_.manager.feedbackView->superview()) {
        chooser_ = tour_.manager.feedbackView;
        // The header's logo arrives from the server: shown, or hidden when it could not be had.
        tour_.waitUntil(
            [this] {
                auto logo = chooser_->logoImage.lock();
                // The wait ends when there is no logo view, when the logo is hidden, or when it
                // holds an image, for up to 5 seconds of wall time.
                return !logo || logo->isHidden() || logo->image().has_value();
            },
            kLogoWaitSeconds);
        tour_.driver.runUntilIdle();
        return std::nullopt;
    }
    auto form = tour_.manager.feedbackFormViewController;
    if (!form || !form->superview()) return "the floating button opened neither the chooser nor a form";
    form_ = form;
    waitForFormLogo();
    // Any feedback type other than bug or feature request is named "feedback", to match the
    // report's kind words.
    const std::string kind = form_->feedbackType == velk::FeedbackType::bug              ? "bug"
                             : form_->feedbackType == velk::FeedbackType::featureRequest ? "feature"
                                                                                         : "feedback";
    if (kind != report_.kind) return "the floating button opened the " + kind + " form, not the " + report_.kind + " one";
    return std::nullopt;
}

std::optional<std::string> ReportFiller::openKind() {
    auto card = tour_.driver.findByIdentifier(report_.card);
    if (!card || !tour_.driver.tap(*card)) return "the chooser shows no " + report_.kind + " card";
    tour_.driver.advance(FeedbackFormViewController::kSlideDuration);
    form_ = tour_.manager.feedbackFormViewController;
    // The new form must be attached directly to the chooser. A form elsewhere, or none, counts as
    // no form.
    if (!form_ || form_->superview() != chooser_) return "the " + report_.kind + " card opened no form";
    waitForFormLogo();
    return chooseInPanel();
}

std::optional<std::string> ReportFiller::chooseInPanel() {
    bool answered = false;
    if (auto problem = answerPanel(tour_, report_.category, &answered)) return problem;
    if (answered) categoryChosen_ = true;
    return std::nullopt;
}

// Does nothing when no CategorySelectionView is on screen. Only the first panel is used. The
// category row and Next are found by their text, must lie inside that panel, and are tapped at
// their window centres. `answered` becomes true only after the panel has left its superview.
std::optional<std::string> ReportFiller::answerPanel(Tour& tour, const std::string& category, bool* answered) {
    if (answered) *answered = false;
    const auto panels = tour.driver.findAllByClass("CategorySelectionView");
    if (panels.empty()) return std::nullopt;
    const auto& panel = panels.front();
    // An empty category skips the lookup and reports the panel as lacking "".
    const auto row = category.empty() ? nullptr : tour.driver.findByText(category);
    if (!row || !row->isDescendantOf(panel.get())) return "the category panel lists no \"" + category + "\"";
    const velk::gfx::Rect place = inWindow(*row);
    tour.driver.tapAt({place.midX(), place.midY()});
    auto next = tour.driver.findByText("Next");
    if (!next || !next->isDescendantOf(panel.get())) return "the category panel has no Next button";
    const velk::gfx::Rect at = inWindow(*next);
    tour.driver.tapAt({at.midX(), at.midY()});
    tour.driver.runUntilIdle();
    if (panel->superview()) return "the category panel stayed after Next";
    if (answered) *answered = true;
    return std::nullopt;
}

void ReportFiller::waitForFormLogo() {
    // A logo that cannot be had leaves the header without one; the tour goes on after a while.
    tour_.waitUntil([this] { return form_->navigationView->logoImage->image().has_value(); }, kLogoWaitSeconds);
    tour_.driver.runUntilIdle();
    // The screenshot path is taken after the logo wait. lostInput and storedRecord later check
    // that the screenshot was kept and uploaded.
    screenshot_ = form_->viewModel.screenShotPath();
}

// Walks up the superview chain: a hidden view, or any hidden ancestor, makes it not shown.
bool ReportFiller::shown(const velk::ui::View& view) const {
    for (const velk::ui::View* at = &view; at; at = at->superviewPtr()) {
        if (at->isHidden()) return false;
    }
    return true;
}

// The visible band runs from the lower of the scroll view's top and the header's bottom, plus 12,
// down to the submit button's top, minus 12. The band is measured once, and the view is
// re-measured after every swipe. Example: with a band of 100 to 640 and a view at 700 to 760,
// shift is min(120, 600) = 120, and the swipe moves by -120. Taking the smaller value keeps a view
// taller than the band from losing its top. A shift under one point ends the loop.
void ReportFiller::reveal(Tour& tour, const FeedbackFormViewController& form, const velk::ui::View& view) {
    auto& scroll = *form.scrollViewMain;
    const double top = std::max(inWindow(scroll).y(), inWindow(*form.navigationView).maxY()) + kRevealMargin;
    const double bottom = inWindow(*form.submitButton).y() - kRevealMargin;
    for (int swipe = 0; swipe < kMostSwipes; ++swipe) {
        const velk::gfx::Rect at = inWindow(view);
        double shift = 0;
        if (at.maxY() > bottom) {
            shift = std::min(at.maxY() - bottom, at.y() - top);
        } else if (at.y() < top) {
            shift = at.y() - top;
        }
        if (std::abs(shift) < 1) return;
        tour.driver.swipe(scroll, {0, -std::clamp(shift, -kLongestSwipe, kLongestSwipe)});
        tour.driver.runUntilIdle();
    }
}

void ReportFiller::showTop() {
    auto& scroll = *form_->scrollViewMain;
    // Swipes downward by the remaining offset, at most 300 points at a time, until the offset is
    // within half a point of zero or 8 swipes are used.
    for (int swipe = 0; swipe < kMostSwipes && scroll.contentOffset().y > 0.5; ++swipe) {
        tour_.driver.swipe(scroll, {0, std::min(scroll.contentOffset().y, kLongestSwipe)});
        tour_.driver.runUntilIdle();
    }
}

std::optional<std::string> ReportFiller::fill() {
    // Stars, e-mail and category are filled only where shown, and category only when the report
    // names one. Sub-category chips and the comment are always tried. The first step that fails
    // ends fill.
    if (shown(*form_->starRatingView) && !tapStar()) {
        return "star " + std::to_string(report_.stars) + " did not take the tap";
    }
    if (shown(*form_->emailTextField) && !typeEmail()) return "the e-mail field did not take the typing";
    if (shown(*form_->categoryTextField) && !report_.category.empty() && !chooseCategory()) {
        return "the category \"" + report_.category + "\" could not be chosen";
    }
    if (!tapSubCategories()) return "the sub-category chips did not take the taps";
    if (!typeComment()) return "the comment field did not take the typing";
    return std::nullopt;
}

bool ReportFiller::tapStar() {
    auto& stars = *form_->starRatingView;
    reveal(stars);
    // Stars are counted from 1, so 4 stars taps the rect at index 3. A shown rating therefore
    // needs report_.stars of at least 1.
    const velk::gfx::Rect star = stars.starRect(report_.stars - 1);
    tour_.driver.tapAt(stars.convertToWindow({star.midX(), star.midY()}));
    // Set whether or not the tap took, so lostInput still compares the rating afterwards.
    starsShown_ = true;
    return stars.value() == report_.stars;
}

bool ReportFiller::typeEmail() {
    auto input = form_->emailTextField->textFieldMessage.lock();
    // Set before the early return, so a pre-filled matching address still counts as entered for
    // lostInput and storedRecord.
    emailTyped_ = true;
    // A stored address the user already gave stays as it is.
    if (input->text() == report_.email) return true;
    reveal(*form_->emailTextField);
    if (!tour_.driver.tap(*input) || !input->isFirstResponder()) return false;
    // Deletes as many characters as the field's text size, then types the report's address fresh.
    tour_.driver.deleteBackward(static_cast<int>(input->text().size()));
    tour_.driver.typeText(report_.email);
    putKeyboardAway(tour_.driver);
    return input->text() == report_.email;
}

bool ReportFiller::chooseCategory() {
    auto field = form_->categoryTextField->viewField.lock();
    reveal(*field);
    if (!tour_.driver.tap(*field)) return false;
    // Waits for the popup to slide in before looking for its CellPopup rows. It taps the select
    // button of the first row whose label matches the category.
    tour_.driver.advance(ViewPopupDetail::kSlideDuration);
    bool tapped = false;
    for (const auto& view : tour_.driver.findAllByClass("CellPopup")) {
        auto cell = std::static_pointer_cast<velk::CellPopup>(view);
        if (cell->labelTag.lock()->text() == report_.category) {
            tapped = tour_.driver.tap(*cell->buttonSelect.lock());
            break;
        }
    }
    if (!tapped) {
        // With no matching row, the popup's close button is tapped so the form is usable again.
        if (auto close = tour_.driver.findByIdentifier("velk.popup.close")) tour_.driver.tap(*close);
    }
    tour_.driver.advance(ViewPopupDetail::kSlideDuration + ViewPopupDetail::kFadeDuration);
    // Set even when choosing failed, so lostInput and storedRecord still check the category.
    categoryChosen_ = true;
    return form_->categoryTextField->textFieldMessage.lock()->text() == report_.category;
}

bool ReportFiller::tapSubCategories() {
    // Chips are found by text anywhere on screen. The final check compares the selection, in the
    // form's list order, to the report's list, so the two orders must agree.
    for (const std::string& name : report_.subCategories) {
        auto chip = tour_.driver.findByText(name);
        if (!chip) return false;
        reveal(*chip);
        tour_.driver.tap(*chip);
    }
    return selectedSubCategories() == report_.subCategories;
}

bool ReportFiller::typeComment() {
    auto text = form_->commentTextView->textReason.lock();
    reveal(*form_->commentTextView);
    if (!tour_.driver.typeText(*text, report_.comment)) return false;
    putKeyboardAway(tour_.driver);
    return text->text() == report_.comment;
}

std::vector<std::string> ReportFiller::selectedSubCategories() const {
    std::vector<std::string> names;
    for (const velk::MutableDictionary& row : form_->arrayOfSubList) {
        // Only object rows whose "selected" value is the whole number 1 count. Their names come
        // back in list order.
        if (row && row->is_object() && velk::base::wholeNumber(*row, "selected") == 1) {
            names.push_back(velk::base::textOr(*row, "name"));
        }
    }
    return names;
}

std::optional<std::string> ReportFiller::unavailable(const velk::ui::View& action) const {
    // Visibility is checked before the screenshot, so a hidden action is reported even when a
    // screenshot is attached.
    if (!shown(action)) return "the server turns the " + report_.kind + " form's action off";
    if (form_->viewModel.screenShotPath()) return "the " + report_.kind + " form comes with a screenshot attached";
    return std::nullopt;
}

bool ReportFiller::tap(const velk::ui::View& view) {
    reveal(view);
    return tour_.driver.tap(view);
}

ReportFiller::Ending ReportFiller::submit() {
    if (!tour_.driver.tap(*form_->submitButton)) return Ending::none;
    // Replies come in wall time; the thank-you view then a tenth of a second later on the demo's own clock.
    tour_.waitForReply([this] { return tour_.driver.presentedAlert() != nullptr || thanksShown(); });
    // An alert wins over the thank-you view. The clock is advanced one transition so the alert is
    // fully shown.
    if (tour_.driver.presentedAlert()) {
        tour_.driver.advance(velk::ui::ViewController::kTransitionDuration);  // the alert has faded in
        return Ending::alert;
    }
    if (!thanksShown()) return Ending::none;
    // The manual-clock time is kept so waitForThanksActions can tell how much of the two seconds
    // is left.
    thanksSeenAt_ = tour_.clock.now();
    return Ending::thanks;
}

// Any fill or submit problem closes everything and is returned with ok false. On success, ok needs
// a matching stored record (always true without a server), the thank-you view gone, and the host
// screen back.
std::string ReportFiller::fillAndSend(bool* ok) {
    *ok = false;
    std::optional<std::string> problem = fill();
    if (!problem) {
        switch (submit()) {
            case Ending::none: problem = "neither the thank-you view nor an alert came after submit"; break;
            case Ending::alert: problem = "failure alert \"" + answerAlert() + "\""; break;
            case Ending::thanks: break;
        }
    }
    if (problem) {
        closeAll();
        return *problem;
    }
    bool matches = false;
    const std::string stored = storedRecord(&matches).value_or("no local server to show the record");
    const bool left = leaveThanks();
    closeAll();
    const bool back = hostScreenShown();
    *ok = matches && left && back;
    return "thank-you; " + stored + (left ? "" : "; the thank-you view stayed") +
           (back ? "" : "; the host's screen did not come back");
}

// Returns the alert's message, or an empty string when there is none. It taps the first action and
// lets the dismissal settle.
std::string ReportFiller::answerAlert() {
    auto alert = tour_.driver.presentedAlert();
    if (!alert) return {};
    const std::string message = alert->message().value_or("");
    tour_.driver.tapAlertAction(alert->actions().front()->title());
    tour_.driver.runUntilIdle();
    return message;
}

// Reports the whole form as lost once it is detached. Stars, e-mail and category are compared only
// when they were entered. Sub-categories and comment are always compared, and the screenshot only
// when the form had one.
std::vector<std::string> ReportFiller::lostInput() const {
    if (!form_->superview()) return {"the whole form"};
    std::vector<std::string> lost;
    if (starsShown_ && form_->starRatingView->value() != report_.stars) lost.emplace_back("stars");
    if (emailTyped_ && form_->emailTextField->textFieldMessage.lock()->text() != report_.email) {
        lost.emplace_back("e-mail");
    }
    if (categoryChosen_ && form_->categoryTextField->textFieldMessage.lock()->text() != report_.category) {
        lost.emplace_back("category");
    }
    if (selectedSubCategories() != report_.subCategories) lost.emplace_back("sub-categories");
    if (form_->commentTextView->textReason.lock()->text() != report_.comment) lost.emplace_back("comment");
    if (screenshot_ && form_->viewModel.screenShotPath() != screenshot_) lost.emplace_back("screenshot");
    return lost;
}

// Joins the entered parts with commas, for example "4 stars, e-mail, comment". The comment is
// always listed.
std::string ReportFiller::keptInputWords() const {
    std::vector<std::string> parts;
    if (starsShown_) parts.emplace_back(std::to_string(report_.stars) + " stars");
    if (emailTyped_) parts.emplace_back("e-mail");
    if (categoryChosen_) parts.emplace_back("category");
    if (!report_.subCategories.empty()) parts.emplace_back("sub-categories");
    parts.emplace_back("comment");
    if (screenshot_) parts.emplace_back("screenshot");
    std::string words;
    for (const std::string& part : parts) words += (words.empty() ? "" : ", ") + part;
    return words;
}

bool ReportFiller::thanksShown() const {
    const auto& thanks = tour_.manager.viewThanks;
    return thanks && thanks->superview();
}

// Waits up to 5 seconds of wall time for both animations to be set. It then advances the manual
// clock 1.5 seconds so the check mark is drawn.
void ReportFiller::settleThanks() {
    const velk::ViewThanks& thanks = *tour_.manager.viewThanks;
    tour_.waitUntil([&] { return thanks.surveyImageView->animation() && thanks.logoImage.lock()->animation(); },
                    kAnimationWaitSeconds);
    tour_.driver.advance(kAnimationPlaySeconds);
}

void ReportFiller::waitForThanksActions() {
    // If the thank-you view was seen at 10.0 and the clock is now 10.6, this advances 1.4 seconds.
    // Once past due, it advances nothing.
    const double due = thanksSeenAt_ + kThanksActionsSeconds - tour_.clock.now();
    if (due > 0) tour_.driver.advance(due);
}

bool ReportFiller::leaveThanks() {
    waitForThanksActions();
    // Skip is tapped only when the view is still up. A view that closed by itself counts as left.
    if (thanksShown()) {
        if (auto skip = tour_.driver.findByIdentifier("velk.thanks.skip")) tour_.driver.tap(*skip);
    }
    tour_.driver.runUntilIdle();
    return !thanksShown();
}

// Agent views a capture hid come back first. The form is dismissed before the chooser, because the
// form sits inside the chooser. If the chooser's close button cannot be found or tapped, closeView
// is called directly.
void ReportFiller::closeAll() {
    tour_.manager.restoreAgentViews();
    if (form_ && form_->superview()) {
        tour_.driver.tap(*form_->navigationView->dismissButton);
        tour_.driver.advance(FeedbackFormViewController::kSlideDuration);
    }
    if (chooser_ && chooser_->superview()) {
        auto close = tour_.driver.findByIdentifier("velk.chooser.close");
        if (!close || !tour_.driver.tap(*close)) chooser_->closeView();
        tour_.driver.advance(FeedbackFormViewController::kSlideDuration);
    }
    tour_.driver.runUntilIdle();
}

bool ReportFiller::hostScreenShown() const {
    // True only when the floating button is found, no chooser is found, and the form, if any, is
    // no longer in a window.
    return tour_.driver.findByIdentifier("velk.floatingButton.button") &&
           !tour_.driver.findByIdentifier("velk.chooser") && !(form_ && form_->windowPtr());
}

// Looks only at the newest record, and only when it is new since the button was tapped. The
// comment is always compared, category and e-mail only when entered, and a screenshot needs at
// least one stored media file. Example result: "record X stored WITHOUT the typed comment,
// e-mail".
std::optional<std::string> ReportFiller::storedRecord(bool* matches) const {
    *matches = !tour_.server;
    if (!tour_.server) return std::nullopt;
    const auto records = tour_.server->records();
    if (records.size() <= recordsBefore_) return "the server stored no record";
    const velk::devserver::StoredRecord& stored = records.back();
    const velk::base::Value& record = stored.record;
    std::vector<std::string> wrong;
    const velk::base::Value comments = velk::base::dictOr(record, "feedbackComments");
    if (velk::base::textOr(comments, "generalComment") != report_.comment) wrong.emplace_back("comment");
    if (categoryChosen_ && velk::base::textOr(record, "feedbackCategory") != report_.category) {
        wrong.emplace_back("category");
    }
    if (emailTyped_ && velk::base::textOr(record, "userName") != report_.email) wrong.emplace_back("e-mail");
    if (screenshot_ && stored.mediaFiles.empty()) wrong.emplace_back("screenshot");
    *matches = wrong.empty();
    std::string text = "record " + stored.folder + " stored";
    for (std::size_t i = 0; i < wrong.size(); ++i) text += (i == 0 ? " WITHOUT the typed " : ", ") + wrong[i];
    return text;
}

std::string ReportFiller::storedMedia(const std::string& kind) const {
    const auto records = tour_.server ? tour_.server->records() : std::vector<velk::devserver::StoredRecord>{};
    if (records.size() <= recordsBefore_) return {};
    const velk::devserver::StoredRecord& stored = records.back();
    // Reads the address stored under the kind in the record's "feedbackMedia". A missing entry
    // gives an empty name, and then no file matches.
    const std::string address = velk::base::textOr(velk::base::dictOr(stored.record, "feedbackMedia"), kind);
    // The file's name, without the query a signed address carries.
    const std::optional<velk::base::URL> url = velk::base::URL::parse(address);
    const std::string name = url ? url->lastPathComponent() : std::string();
    for (const std::string& file : stored.mediaFiles) {
        // Files are matched by last path component alone, so stored files in any folder can match.
        if (!name.empty() && velk::base::URL::fileURL(file).lastPathComponent() == name) return file;
    }
    return {};
}
