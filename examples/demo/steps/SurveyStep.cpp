// The survey a host opens with the agent's public entry: rate each question, send, and see the thanks (or, when
// the server refuses the answers, the failure alert with the answers still on screen).
#include <cmath>
#include <string>
#include <vector>

#include "../TourStep.hpp"
#include "devserver/DevServer.hpp"
#include <velk/survey/SurveyQuestionsCell.hpp>
#include <velk/survey/SurveyViewController.hpp>

namespace {

using velk::SurveyQuestionsCell;
using velk::SurveyViewController;

// The ratings the user gives, row by row.
const std::vector<double> kRatings = {8, 6, 9, 7};

// Drags the row's thumb to where its slider stands for `value`.
void rate(Tour& tour, SurveyQuestionsCell& row, double value) {
    auto slider = row.slider.lock();
    const velk::gfx::Rect track = slider->trackRect(slider->bounds());
    const auto at = [&](double v) {
        const velk::gfx::Rect thumb = slider->thumbRect(slider->bounds(), track, v);
        return slider->convertToWindow({thumb.midX(), thumb.midY()});
    };
    tour.driver.drag(at(slider->value()), at(value + 0.2));
}

std::string ratingsText(const SurveyViewController& screen) {
    std::string text;
    for (const auto& question : screen.viewModel->datasource->questionList) {
        text += (text.empty() ? "" : ", ") + (question.answer ? std::to_string(*question.answer) : std::string("-"));
    }
    return text;
}

TourStep::Outcome playSurvey(Tour& tour) {
    const velk::VelkAgentManager& agent = tour.manager;
    auto made = velk::SurveyViewConfiguration::setup(agent.stringApiKey, agent.stringProId, agent.email,
                                                     agent.stringEndPoint, agent.stringOrgId, agent.stringVersion);
    auto screen = std::dynamic_pointer_cast<SurveyViewController>(made);
    auto host = tour.window->rootViewController();
    screen->setModalPresentationStyle(velk::ui::ViewController::ModalPresentationStyle::fullScreen);
    host->present(screen, true);
    tour.driver.advance(velk::ui::ViewController::kTransitionDuration);
    const auto close = [&] {
        if (host->presentedViewController() == screen) {
            tour.driver.tap(*tour.driver.findByIdentifier("velk.survey.back"));
            tour.driver.advance(velk::ui::ViewController::kTransitionDuration);
        }
    };
    if (!tour.waitUntil([&] { return !screen->loader.lock()->isAnimating(); })) {
        close();
        return {false, "the questions never came"};
    }
    tour.driver.runUntilIdle();
    auto table = screen->listView.lock();
    const int rows = table->numberOfRows(0);
    if (rows == 0) {
        tour.savePicture("empty");
        close();
        return {false, "no questions: the empty state is shown"};
    }
    for (const auto& path : table->indexPathsForVisibleRows()) {
        auto row = std::dynamic_pointer_cast<SurveyQuestionsCell>(table->cellForRow(path));
        rate(tour, *row, kRatings[static_cast<std::size_t>(path.row) % kRatings.size()]);
    }
    tour.savePicture();
    const std::string ratings = ratingsText(*screen);

    const std::size_t storedBefore = tour.server ? tour.server->surveyAnswers().size() : 0;
    tour.driver.tap(*tour.driver.findByIdentifier("velk.survey.submit"));
    const bool ended = tour.waitUntil([&] {
        return tour.driver.findByText(SurveyViewController::kThanksMessage) || tour.driver.presentedAlert();
    });
    if (!ended) {
        close();
        return {false, "rated " + ratings + "; the answers request never ended"};
    }
    if (auto alert = tour.driver.presentedAlert()) {
        tour.driver.advance(velk::ui::ViewController::kTransitionDuration);  // the alert has faded in
        tour.savePicture("failure");
        const std::string message = alert->message().value_or("");
        tour.driver.tapAlertAction(alert->actions().front()->title());
        const bool kept = ratingsText(*screen) == ratings && host->presentedViewController() == screen;
        close();
        return {false, "failure alert \"" + message + "\"; " + (kept ? "the answers were kept" : "the answers were LOST")};
    }
    tour.driver.advance(SurveyViewController::kToastDuration / 2);
    tour.savePicture("thanks");
    tour.driver.advance(SurveyViewController::kToastDuration + 2 * velk::ui::ViewController::kTransitionDuration);
    const bool closed = host->presentedViewController() == nullptr;
    std::string outcome = "rated " + std::to_string(rows) + " questions (" + ratings + "); thank-you toast";
    if (tour.server) {
        const bool stored = tour.server->surveyAnswers().size() == storedBefore + 1;
        outcome += stored ? "; answers stored in " + tour.serverStore() + "/survey/" : "; answers NOT stored";
        return {closed && stored, outcome + (closed ? "" : "; the survey stayed open")};
    }
    return {closed, outcome + (closed ? "" : "; the survey stayed open")};
}

const TourStep::Registration kSurvey{60, "survey", playSurvey};

// The same survey against a server that refuses the answers: the user is told, and nothing they chose is lost.
const TourStep::Registration kSurveyRefused{85, "survey-refused", [](Tour& tour) -> TourStep::Outcome {
    if (!tour.server) return {true, "skipped: needs the local feedback server"};
    tour.server->setFault(velk::devserver::Route::surveyAnswers, velk::devserver::Fault::withBody(500, "{}"));
    TourStep::Outcome outcome = playSurvey(tour);
    tour.server->clearFaults();
    // Here the failure alert with the answers kept is what a user should see.
    const bool expected = outcome.text.find("the answers were kept") != std::string::npos;
    return {expected, outcome.text};
}};

}  // namespace
