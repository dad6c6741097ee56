// The survey as a user reaches it: a report sent, the thank-you view's survey offer (the configuration's
// "showNPSPage"), then each question rated and the answers sent, or, when the server refuses the answers, the
// failure alert with the answers still on screen.
#include <string>
#include <vector>

#include "../ReportFiller.hpp"
#include "../TourOffer.hpp"
#include "../TourStep.hpp"
#include "devserver/DevServer.hpp"
#include <velk/survey/SurveyQuestionsCell.hpp>
#include <velk/survey/SurveyViewController.hpp>
#include <velk/ui/AlertController.hpp>
#include <velk/ui/Window.hpp>

namespace {

using velk::SurveyQuestionsCell;
using velk::SurveyViewController;


// The ratings the user gives, row by row.
const std::vector<double> kRatings = {8, 6, 9, 7};

// Drags the row's thumb to where its slider stands for `value`.
void rate(Tour& tour, SurveyQuestionsCell& row, double value) {
    // The slider is reached through a weak reference, so it is locked for the length of the drag;
    // the track rectangle is computed once and reused for both ends.
    auto slider = row.slider.lock();
    const velk::gfx::Rect track = slider->trackRect(slider->bounds());
    // Maps a slider value to the window point at the centre of the thumb drawn for that value, so
    // a drag can start on the thumb and end where the rating sits.
    const auto at = [&](double v) {
        const velk::gfx::Rect thumb = slider->thumbRect(slider->bounds(), track, v);
        return slider->convertToWindow({thumb.midX(), thumb.midY()});
    };
    // The drag starts on the thumb's current spot and ends 0.2 past the target; for a rating of 8
    // the drop lands where the thumb would stand at 8.2.
    tour.driver.drag(at(slider->value()), at(value + 0.2));
}

// Builds the summary printed in the outcome: each question's answer, or "-" for an unanswered one,
// joined by ", " in the datasource's order. It is taken again after a failure so the two texts can
// be compared.
std::string ratingsText(const SurveyViewController& screen) {
    std::string text;
    for (const auto& question : screen.viewModel->datasource->questionList) {
        text += (text.empty() ? "" : ", ") + (question.answer ? std::to_string(*question.answer) : std::string("-"));
    }
    return text;
}

// The frontmost controller the host's root has presented.
std::shared_ptr<velk::ui::ViewController> frontmost(Tour& tour) {
    // Walks the chain of presented controllers from the root to the one with nothing presented
    // over it; an empty root gives null.
    std::shared_ptr<velk::ui::ViewController> front = tour.window->rootViewController();
    while (front && front->presentedViewController()) front = front->presentedViewController();
    return front;
}

// Sends a report and takes the thank-you view's survey offer; the survey screen, or what went wrong.
std::shared_ptr<SurveyViewController> reachSurvey(Tour& tour, ReportFiller& filler, std::string& problem) {
    // Each stage stops at its first failure, fills `problem` and returns null, so the caller gets
    // either a screen or a reason, never both.
    if (auto failed = filler.open()) {
        problem = *failed;
        return nullptr;
    }
    if (auto failed = filler.fill()) {
        problem = *failed;
        return nullptr;
    }
    // Any ending other than the thank-you view counts as failure; the alert's text, when there is
    // one, goes into the reason.
    if (filler.submit() != ReportFiller::Ending::thanks) {
        const std::string message = filler.answerAlert();
        problem = message.empty() ? "the report brought no thank-you view"
                                  : "the report ended in the alert \"" + message + "\"";
        return nullptr;
    }
    // The thank-you view must finish settling and show its actions before the survey offer can be
    // looked up by its identifier.
    filler.settleThanks();
    filler.waitForThanksActions();
    auto offer = tour.driver.findByIdentifier("velk.thanks.survey");
    if (!offer || !tour.driver.tap(*offer)) {
        problem = "the thank-you view offered no survey";
        return nullptr;
    }
    // One transition duration lets the survey's presentation finish before the frontmost
    // controller is checked.
    tour.driver.advance(velk::ui::ViewController::kTransitionDuration);
    // The cast is null when something other than a survey controller came to the front, which is
    // reported as the offer opening no survey.
    auto screen = std::dynamic_pointer_cast<SurveyViewController>(frontmost(tour));
    if (!screen) problem = "the survey offer opened no survey";
    return screen;
}

TourStep::Outcome playSurvey(Tour& tour, const std::string& namedPicture) {
    // With the server's flag off the step is skipped rather than failed.
    if (!tour.manager.showSurvey) {
        return TourStep::Outcome::skip("the server's survey flag \"showNPSPage\" is off: no survey is offered");
    }
    using Kind = TourOffer::Kind;
    // Asks for the first usable report among the listed kinds; when none is usable,
    // `filled.report` is empty and `filled.why` says why, and the step is skipped.
    const TourOffer::Filled filled = TourOffer(tour).firstReport({Kind::feedback, Kind::feature, Kind::bug}, 4,
                                                                 "Quick to open, even with many notes.");
    if (!filled.report) return TourStep::Outcome::skip(filled.why);
    ReportFiller filler(tour, *filled.report);
    std::string problem;
    auto screen = reachSurvey(tour, filler, problem);
    // Clean-up shared by every exit: the back button is tapped only while the survey is still the
    // frontmost controller, then the thank-you view and the rest of the filler's screens are
    // closed.
    const auto close = [&] {
        if (screen && frontmost(tour) == screen) {
            tour.driver.tap(*tour.driver.findByIdentifier("velk.survey.back"));
            tour.driver.advance(velk::ui::ViewController::kTransitionDuration);
        }
        filler.leaveThanks();
        filler.closeAll();
    };
    // Every failing exit goes through here so the screens are always closed before the outcome is
    // returned.
    const auto fail = [&](const std::string& what) {
        close();
        return TourStep::Outcome{false, what};
    };
    if (!screen) return fail(problem);
    // The loader stops animating once the questions have arrived; if the wait gives up first, the
    // step fails.
    if (!tour.waitUntil([&] { return !screen->loader.lock()->isAnimating(); })) {
        return fail("the questions never came");
    }
    tour.driver.advance(1.0);  // the thank-you view under the survey has closed
    auto table = screen->listView.lock();
    // Only section 0 is counted; with no rows the empty state is photographed before failing.
    const int rows = table->numberOfRows(0);
    if (rows == 0) {
        tour.savePicture("empty");
        return fail("no questions: the empty state is shown");
    }
    // Only rows currently visible are rated. Ratings repeat every four rows: row 5 takes index 5 %
    // 4 = 1, which is 6.
    for (const auto& path : table->indexPathsForVisibleRows()) {
        auto row = std::dynamic_pointer_cast<SurveyQuestionsCell>(table->cellForRow(path));
        rate(tour, *row, kRatings[static_cast<std::size_t>(path.row) % kRatings.size()]);
    }
    // The plain survey step passes a fixed picture name; the refused variant passes an empty one
    // and gets the generic "rated".
    if (namedPicture.empty()) {
        tour.savePicture("rated");
    } else {
        tour.savePictureNamed(namedPicture);
    }
    const std::string ratings = ratingsText(*screen);
    const std::string reached = "survey offered after the report's thank-you; rated " + std::to_string(rows) +
                                " questions (" + ratings + ")";

    // The server's stored answers are counted before submitting; with no local server the count
    // stays 0 and is never checked.
    const std::size_t storedBefore = tour.server ? tour.server->surveyAnswers().size() : 0;
    tour.driver.tap(*tour.driver.findByIdentifier("velk.survey.submit"));
    // The request has ended once either the thank-you message or an alert shows; whichever appears
    // decides the branch below.
    const bool ended = tour.waitUntil([&] {
        return tour.driver.findByText(SurveyViewController::kThanksMessage) || tour.driver.presentedAlert();
    });
    if (!ended) return fail(reached + "; the answers request never ended");
    if (auto alert = tour.driver.presentedAlert()) {
        tour.driver.advance(velk::ui::ViewController::kTransitionDuration);  // the alert has faded in
        tour.savePicture("failure");
        const std::string message = alert->message().value_or("");
        // The alert is dismissed with its first action, and then the answers are compared with the
        // text taken before submitting, and the survey must still be in front.
        tour.driver.tapAlertAction(alert->actions().front()->title());
        const bool kept = ratingsText(*screen) == ratings && frontmost(tour) == screen;
        return fail(reached + "; failure alert \"" + message + "\"; " +
                    (kept ? "the answers were kept" : "the answers were LOST"));
    }
    // Half the toast's duration in, the thank-you toast is still up for the picture.
    tour.driver.advance(SurveyViewController::kToastDuration / 2);
    tour.savePicture("thanks");
    // After the rest of the toast and two transitions the survey should have dismissed itself;
    // `closed` checks that it is no longer in front.
    tour.driver.advance(SurveyViewController::kToastDuration + 2 * velk::ui::ViewController::kTransitionDuration);
    const bool closed = frontmost(tour) != screen;
    close();
    std::string outcome = reached + "; thank-you toast";
    bool stored = true;
    if (tour.server) {
        // Storing counts only when exactly one new answer set appeared: 3 before needs 4 after.
        stored = tour.server->surveyAnswers().size() == storedBefore + 1;
        outcome += stored ? "; the server stored the answers in " + tour.serverStore() + "/survey/"
                          : "; the server did NOT store the answers";
    }
    // The step passes only when the survey closed and, where a server is present, the answers were
    // stored.
    return {closed && stored, outcome + (closed ? "" : "; the survey stayed open")};
}

// The registered step saves its rated picture under the name "05-survey".
const TourStep::Registration kSurvey{60, "survey", [](Tour& tour) { return playSurvey(tour, "05-survey"); }};

// The same survey against a server that refuses the answers: the user is told, and nothing they chose is lost.
const TourStep::Registration kSurveyRefused{85, "survey-refused", [](Tour& tour) -> TourStep::Outcome {
    // The fault can only be injected into the local server, so without one the variant is skipped.
    if (!tour.server) return TourStep::Outcome::skip("the fault is played by the local feedback server");
    // Answers sent to the survey route now get status 500 with an empty JSON object as body.
    tour.server->setFault(velk::devserver::Route::surveyAnswers, velk::devserver::Fault::withBody(500, "{}"));
    TourStep::Outcome outcome = playSurvey(tour, "");
    // Faults are cleared before returning so steps that run later see a working server.
    tour.server->clearFaults();
    if (outcome.skipped) return outcome;
    // Here the failure alert with the answers kept is what a user should see.
    const bool expected = outcome.text.find("the answers were kept") != std::string::npos;
    return {expected, outcome.text};
}};

}  // namespace
