// Submitting one report of each kind: the report is built and size-checked by the form's view model and sent by
// the agent; the step shows the thank-you view, or the failure alert when the server fails.
#include "../TourStep.hpp"

#include <velk/agent/ConfigurationDocument.hpp>
#include <velk/agent/WindowSnapshot.hpp>
#include <velk/screens/FeedFormViewModel.hpp>
#include <velk/screens/ViewThanks.hpp>
#include <velk/ui/AlertController.hpp>
#include <velk/ui/AnimationView.hpp>
#include <velk/ui/Window.hpp>
#include "devserver/DevServer.hpp"

namespace {

using velk::FeedbackType;

constexpr int kWaitTurns = 300;
constexpr double kTurnSeconds = 0.05;
constexpr double kAnimationWaitSeconds = 5;

struct Report {
    FeedbackType type;
    const char* kindWord;
    int rating;
    const char* category;
    const char* comment;
    std::vector<std::string> subCategories;
    bool screenshot;
};

bool thanksShown(const velk::VelkAgentManager& manager) {
    return manager.viewThanks && manager.viewThanks->superviewPtr();
}

TourStep::Outcome submit(Tour& tour, const Report& report) {
    velk::VelkAgentManager& manager = tour.manager;
    const std::size_t storedBefore = tour.server ? tour.server->records().size() : 0;
    manager.stringFeedbackType = report.kindWord;
    velk::FeedFormViewModel model;
    model.feedbackType = report.type;
    if (report.screenshot) {
        if (const auto shot = velk::WindowSnapshot::write(*tour.window)) {
            model.setScreenShotPath(shot->absoluteString());
        }
    }
    const velk::base::Value& configuration = manager.detailDictionay;
    model.submitReport(report.rating, "ada@example.com", report.category, report.comment, manager.stringProId,
                       manager.stringOrgId, manager.stringVersion, manager.shared_from_this(), report.subCategories,
                       tour.window,
                       velk::base::wholeNumber(configuration, velk::ConfigurationDocument::kUploadFileMaxSize)
                           .value_or(0),
                       velk::base::flagOr(configuration, velk::ConfigurationDocument::kCaptureSystemDetails));
    // Replies come in wall time; the thank-you view then a tenth of a second later on the demo's own clock.
    const auto ended = [&] { return tour.driver.presentedAlert() != nullptr || thanksShown(manager); };
    for (int turn = 0; turn < kWaitTurns && !ended(); ++turn) {
        tour.waitUntil(ended, kTurnSeconds);
        tour.driver.advance(kTurnSeconds);
    }
    if (!ended()) {
        return {false, "neither the thank-you view nor an alert came"};
    }
    if (const auto alert = tour.driver.presentedAlert()) {
        tour.savePicture("alert");
        const std::string message = alert->message().value_or("");
        tour.driver.tapAlertAction(velk::ConfigurationDocument::localizedText(manager.localization,
                                                                              "velk_ok_button_title"));
        tour.driver.runUntilIdle();
        return {false, "failure alert \"" + message + "\"; the report was kept for another try"};
    }
    const velk::ViewThanks& thanks = *manager.viewThanks;
    tour.waitUntil([&] { return thanks.surveyImageView->animation() && thanks.logoImage.lock()->animation(); },
                   kAnimationWaitSeconds);
    // Far enough into the animations that the check mark is drawn.
    tour.driver.advance(1.5);
    tour.savePicture("thanks");
    std::string stored = "no local server to show the record";
    if (tour.server && tour.server->records().size() > storedBefore) {
        stored = "record " + tour.server->records().back().folder + " stored";
    }
    // Past the two seconds: the view closes by itself, or its skip button comes alive.
    tour.driver.advance(1.0);
    if (thanksShown(manager)) {
        manager.viewThanks->skipTapped();
    }
    tour.driver.runUntilIdle();
    return {!thanksShown(manager), "thank-you; " + stored};
}

const TourStep::Registration kSubmitFeedback{
    50, "submit-feedback", [](Tour& tour) {
        return submit(tour, {FeedbackType::feedback, "feedback", 5, "Design", "Lovely to use every day.",
                             {"Easy to read", "Looks great"}, false});
    }};

const TourStep::Registration kSubmitBug{
    51, "submit-bug", [](Tour& tour) {
        return submit(tour, {FeedbackType::bug, "reportBug", 0, "Crash", "The app closes when I save a note.",
                             {"While saving"}, true});
    }};

const TourStep::Registration kSubmitFeature{
    52, "submit-feature", [](Tour& tour) {
        return submit(tour, {FeedbackType::featureRequest, "featureFeedback", 0, "New screen",
                             "A weekly summary of my notes would help.", {"Reports"}, false});
    }};

}  // namespace
