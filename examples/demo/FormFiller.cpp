/*
 * Drives the report form through the test driver as a user would. openFromChooser taps the
 * floating button and a chooser card, then waits for the form and its logo. fill and tap swipe
 * each field into view before touching it. submit taps submit, waits turn by turn for an alert or
 * the thank-you view, then reads the local server's newest record. close puts away whatever is
 * still open; the filler holds its tour by reference, so the tour must outlive it.
 */
#include "FormFiller.hpp"

#include <algorithm>

#include "devserver/DevServer.hpp"
#include <velk/screens/CellPopup.hpp>
#include <velk/screens/FeedbackFormViewController.hpp>
#include <velk/screens/FeedbackView.hpp>
#include <velk/screens/VLNavigationbarView.hpp>
#include <velk/screens/ViewPopupDetail.hpp>
#include <velk/screens/ViewSingleSelect.hpp>
#include <velk/screens/ViewTextArea.hpp>
#include <velk/screens/ViewTextField.hpp>
#include <velk/screens/ViewThanks.hpp>
#include <velk/ui/Button.hpp>
#include <velk/ui/Label.hpp>
#include <velk/ui/ScrollView.hpp>
#include <velk/ui/StarRatingView.hpp>
#include <velk/ui/TextField.hpp>
#include <velk/ui/TextView.hpp>
#include <velk/ui/Window.hpp>

namespace {

using velk::FeedbackFormViewController;

constexpr double kLogoWaitSeconds = 5;
constexpr double kTurnSeconds = 0.05;
// 300 turns of 0.05 seconds allow about 15 seconds of waiting for a reply, with the driver's clock
// moved 15 seconds as well.
constexpr int kWaitTurns = 300;
// A revealed view keeps this much room from the visible part's edge.
constexpr double kRevealMargin = 12;
// At most eight swipes; a ninth pass only checks the last swipe's result.
constexpr int kRevealSwipes = 8;
// Past the thank-you view's two seconds: it closes by itself, or its skip button comes alive.
constexpr double kThanksSeconds = 2.5;

bool thanksShown(const velk::VelkAgentManager& manager) {
    // The thank-you view counts as shown only while it sits in a superview, not merely while it
    // exists.
    return manager.viewThanks && manager.viewThanks->superviewPtr();
}

}  // namespace

std::string FormFiller::Sent::describe() const {
    // A failure outranks an alert, and an alert outranks the thank-you.
    if (!failure.empty()) return failure;
    if (!alert.empty()) return "alert \"" + alert + "\"";
    if (!thanked) return "neither the thank-you view nor an alert came";
    return "thank-you; " + (recordFolder.empty() ? std::string("no record on a local server")
                                                  : "record " + recordFolder + " stored");
}

std::string FormFiller::Sent::mediaFile(const std::string& kind) const {
    // The record's feedbackMedia entry for the kind is an address; only its last path part is
    // compared with the stored files' names.
    const std::string address = velk::base::textOr(velk::base::dictOr(record, "feedbackMedia"), kind);
    // With no slash, find_last_of gives npos and npos + 1 wraps to 0, so the whole address becomes
    // the name.
    const std::string name = address.substr(address.find_last_of('/') + 1);
    for (const std::string& file : mediaFiles) {
        // An empty name matches nothing, so a missing entry gives an empty result.
        if (!name.empty() && velk::base::URL::fileURL(file).lastPathComponent() == name) return file;
    }
    return {};
}

std::shared_ptr<FeedbackFormViewController> FormFiller::openFromChooser(Tour& tour, const std::string& card) {
    auto button = tour.driver.findByTag(velk::VelkAgentManager::kButtonTag);
    if (!button || !tour.driver.tap(*button)) return nullptr;
    tour.driver.runUntilIdle();
    auto chooser = tour.manager.feedbackView;
    auto cardView = tour.driver.findByIdentifier(card);
    // A card that is missing or cannot be tapped closes the chooser, so nothing is left open.
    if (!chooser || !cardView || !tour.driver.tap(*cardView)) {
        if (chooser) chooser->closeView();
        return nullptr;
    }
    tour.driver.advance(FeedbackFormViewController::kSlideDuration);
    auto form = tour.manager.feedbackFormViewController;
    // A form that does not sit inside this chooser counts as none.
    if (!form || !form->isDescendantOf(chooser.get())) {
        chooser->closeView();
        return nullptr;
    }
    // Waits up to five seconds for the navigation bar's logo to load; the form is returned even if
    // it never does.
    tour.waitUntil([&] { return form->navigationView->logoImage->image().has_value(); }, kLogoWaitSeconds);
    tour.driver.runUntilIdle();
    return form;
}

FormFiller::FormFiller(Tour& tour, std::shared_ptr<FeedbackFormViewController> form)
    : tour_(tour), form_(std::move(form)) {}

bool FormFiller::reveal(const velk::ui::View& view) {
    const auto& scroll = form_->scrollViewMain;
    if (!view.isDescendantOf(scroll.get())) return true;  // it stays where it is, the submit button below
    for (int swipe = 0; swipe <= kRevealSwipes; ++swipe) {
        tour_.window->layoutIfNeeded();
        // The visible part is the scroll view's frame in window coordinates, clipped to the
        // window.
        const velk::gfx::Rect visible =
            scroll->convert(scroll->bounds(), nullptr).intersection(tour_.window->bounds());
        const velk::gfx::Rect target = view.convert(view.bounds(), nullptr);
        double by = 0;
        // Positive when the view reaches below, negative when above, with a 12-point margin, e.g.
        // a view ending at 900 under a visible bottom of 800 needs 112.
        if (target.maxY() > visible.maxY()) {
            by = target.maxY() - visible.maxY() + kRevealMargin;
        } else if (target.minY() < visible.minY()) {
            by = target.minY() - visible.minY() - kRevealMargin;
        } else {
            return true;
        }
        if (swipe == kRevealSwipes) break;
        // A swipe that stays within the scroll view; the content moves the other way.
        const double reach = visible.height() / 3;
        tour_.driver.swipe(*scroll, {0, -std::clamp(by, -reach, reach)});
    }
    return false;
}

bool FormFiller::tap(const velk::ui::View& view) {
    // The tap happens only after reveal has brought the view fully into sight.
    return reveal(view) && tour_.driver.tap(view);
}

// Replaces what the input holds (a prefilled e-mail, say) with the text, then puts the keyboard away.
bool FormFiller::typeInto(velk::ui::View& input, const std::string& text) {
    if (!tap(input)) return false;
    const auto* field = dynamic_cast<velk::ui::TextField*>(&input);
    const auto* area = dynamic_cast<velk::ui::TextView*>(&input);
    // Counts what a text field or text view already holds, e.g. twelve characters get twelve
    // backspaces; any other kind of input gets none.
    const std::size_t held = field ? field->text().size() : area ? area->text().size() : 0;
    if (held > 0) tour_.driver.deleteBackward(static_cast<int>(held));
    const bool typed = tour_.driver.typeText(text);
    // Done is tapped even when typing failed, so the keyboard does not stay up.
    tour_.driver.tapDone();
    tour_.driver.runUntilIdle();
    return typed;
}

std::string FormFiller::chooseCategory(const std::string& name) {
    auto field = form_->categoryTextField->viewField.lock();
    if (!field || !tap(*field)) return "the category field is not tappable";
    tour_.driver.runUntilIdle();
    // Tapping the field opens the pop-up list, and its rows are looked up by class once the run
    // loop is idle.
    for (const auto& view : tour_.driver.findAllByClass("CellPopup")) {
        const auto& cell = static_cast<const velk::CellPopup&>(*view);
        auto label = cell.labelTag.lock();
        auto button = cell.buttonSelect.lock();
        // A row matches only by exact label text, and it needs both its label and its select
        // button.
        if (label && button && label->text() == name) {
            if (!tour_.driver.tap(*button)) return "the category \"" + name + "\" is not tappable";
            // Moves the clock past the pop-up's slide and fade durations.
            tour_.driver.advance(velk::ViewPopupDetail::kSlideDuration + velk::ViewPopupDetail::kFadeDuration);
            return {};
        }
    }
    return "no category \"" + name + "\" in the list";
}

std::string FormFiller::fill(const Entries& entries) {
    if (entries.stars > 0) {
        const auto& stars = *form_->starRatingView;
        if (!reveal(stars)) return "the stars are out of reach";
        // Stars count from one but starRect takes a zero-based index, so 4 stars taps the middle
        // of star index 3.
        const velk::gfx::Rect star = stars.starRect(entries.stars - 1);
        tour_.driver.tapAt(stars.convertToWindow({star.midX(), star.midY()}));
        // The view's value, truncated to an int, must equal the requested count.
        if (static_cast<int>(stars.value()) != entries.stars) return "the stars did not take the rating";
    }
    if (!entries.email.empty()) {
        auto input = form_->emailTextField->textFieldMessage.lock();
        if (!input || !typeInto(*input, entries.email)) return "could not type the e-mail";
    }
    if (!entries.category.empty()) {
        // Fields are filled in order, and the first failure stops the rest.
        if (std::string failed = chooseCategory(entries.category); !failed.empty()) return failed;
    }
    if (!entries.comment.empty()) {
        auto input = form_->commentTextView->textReason.lock();
        if (!input || !typeInto(*input, entries.comment)) return "could not type the comment";
    }
    return {};
}

bool FormFiller::waitForReply() {
    const auto ended = [this] { return tour_.driver.presentedAlert() != nullptr || thanksShown(tour_.manager); };
    // ended is checked before each turn, so a reply that is already there costs no waiting.
    for (int turn = 0; turn < kWaitTurns && !ended(); ++turn) {
        tour_.waitUntil(ended, kTurnSeconds);
        tour_.driver.advance(kTurnSeconds);
    }
    return ended();
}

FormFiller::Sent FormFiller::submit() {
    Sent sent;
    // Records are counted before submitting so a new one can be recognised; without a server the
    // count stays 0.
    const std::size_t storedBefore = tour_.server ? tour_.server->records().size() : 0;
    if (!tap(*form_->submitButton)) {
        sent.failure = "the submit button is not tappable";
        return sent;
    }
    if (!waitForReply()) {
        // With no reply in time, a Sent with every field empty is returned, which describe reports
        // as neither view nor alert.
        return sent;
    }
    if (const auto alert = tour_.driver.presentedAlert()) {
        sent.alert = alert->message().value_or("");
        // The alert is answered with its first action.
        tour_.driver.tapAlertAction(tour_.driver.alertActionTitles().front());
        return sent;
    }
    sent.thanked = true;
    // A record is read only when the count grew, and the last one is taken as this submission's.
    if (tour_.server && tour_.server->records().size() > storedBefore) {
        const auto stored = tour_.server->records().back();
        sent.recordFolder = stored.folder;
        sent.record = stored.record;
        sent.mediaFiles = stored.mediaFiles;
    }
    tour_.driver.advance(kThanksSeconds);
    // If the thank-you view has not closed by itself, its skip button closes it.
    if (thanksShown(tour_.manager)) {
        tour_.driver.tap(*tour_.manager.viewThanks->surveySkipButton);
    }
    tour_.driver.runUntilIdle();
    return sent;
}

bool FormFiller::close() {
    if (tour_.driver.presentedAlert()) {
        // An alert left over from submit is answered first.
        tour_.driver.tapAlertAction(tour_.driver.alertActionTitles().front());
    }
    tour_.manager.restoreAgentViews();
    // The form's dismiss control is used only while the form is still in a view tree.
    if (form_->superview()) {
        tour_.driver.tap(*form_->navigationView->dismissButton);
    }
    if (const auto chooserClose = tour_.driver.findByIdentifier("velk.chooser.close")) {
        tour_.driver.tap(*chooserClose);
    }
    tour_.driver.runUntilIdle();
    const auto button = tour_.driver.findByTag(velk::VelkAgentManager::kButtonTag);
    // Success needs the floating button back, the form out of every window and no chooser left.
    return button && !form_->windowPtr() && !tour_.driver.findByIdentifier("velk.chooser");
}
