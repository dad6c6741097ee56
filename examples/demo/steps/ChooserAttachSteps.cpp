// The floating button opens the chooser; a card opens the bug form, which takes a screenshot through its action
// and is sent; then a file picked from a sample folder is sent. The server's records keep both byte for byte.
#include <filesystem>

#include "../TourStep.hpp"
#include <velk/agent/WindowSnapshot.hpp>
#include <velk/base/FileManager.hpp>
#include <velk/screens/FeedbackFormViewController.hpp>
#include <velk/screens/FeedbackView.hpp>
#include <velk/screens/ViewSingleSelect.hpp>
#include <velk/screens/ViewTextArea.hpp>
#include <velk/screens/ViewTextField.hpp>
#include <velk/screens/ViewThanks.hpp>
#include <velk/ui/Label.hpp>
#include <velk/ui/PickingService.hpp>
#include <velk/ui/StarRatingView.hpp>
#include <velk/ui/TextField.hpp>
#include <velk/ui/TextView.hpp>
#include <velk/ui/ViewController.hpp>
#include "devserver/DevServer.hpp"

namespace {

namespace fs = std::filesystem;
using velk::FeedbackFormViewController;

constexpr double kTurnSeconds = 0.05;
constexpr int kWaitTurns = 300;

std::string readAll(const std::string& path) {
    return velk::base::FileManager::defaultManager().contents(path).value_or(std::string());
}

// A file of the newest record folder with exactly these bytes.
bool recordHolds(Tour& tour, const std::string& bytes) {
    if (!tour.server || tour.server->records().empty() || bytes.empty()) return false;
    const fs::path folder = fs::path(tour.serverStore()) / "records" / tour.server->records().back().folder;
    std::error_code error;
    for (const auto& entry : fs::recursive_directory_iterator(folder, error)) {
        if (entry.is_regular_file() && readAll(entry.path().string()) == bytes) return true;
    }
    return false;
}

std::shared_ptr<velk::FeedbackView> openChooser(Tour& tour) {
    auto button = tour.driver.findByTag(velk::VelkAgentManager::kButtonTag);
    if (!button) return nullptr;
    auto tapArea = tour.driver.findByIdentifier("velk.button");
    tour.driver.tap(tapArea ? *tapArea : *button);
    tour.driver.runUntilIdle();
    return tour.manager.feedbackView && tour.manager.feedbackView->superviewPtr() ? tour.manager.feedbackView
                                                                                     : nullptr;
}

// Fills what the form may require, sends it and waits for the thank-you view (or an alert).
std::string send(Tour& tour, FeedbackFormViewController& form, const std::string& comment) {
    form.starRatingView->setValue(4);
    form.emailTextField->textFieldMessage.lock()->setText("ada@example.com");
    if (auto category = form.categoryTextField->textFieldMessage.lock();
        !form.listOfCategory->empty() && (*form.listOfCategory)[0]) {
        category->setText(velk::base::textOr(*(*form.listOfCategory)[0], "name"));
    }
    form.commentTextView->textReason.lock()->setText(comment);
    const std::size_t before = tour.server ? tour.server->records().size() : 0;
    form.submitButtonTapped();
    auto& manager = tour.manager;
    const auto ended = [&] {
        return tour.driver.presentedAlert() != nullptr || (manager.viewThanks && manager.viewThanks->superviewPtr());
    };
    for (int turn = 0; turn < kWaitTurns && !ended(); ++turn) {
        tour.waitUntil(ended, kTurnSeconds);
        tour.driver.advance(kTurnSeconds);
    }
    if (auto alert = tour.driver.presentedAlert()) {
        const std::string message = alert->message().value_or("");
        tour.window->rootViewController()->dismiss(false);
        tour.driver.runUntilIdle();
        return "alert \"" + message + "\"";
    }
    tour.driver.advance(3.0);
    if (manager.viewThanks && manager.viewThanks->superviewPtr()) manager.viewThanks->skipTapped();
    tour.driver.runUntilIdle();
    return tour.server && tour.server->records().size() > before ? "sent" : "not stored";
}

void closeChooser(Tour& tour, const std::shared_ptr<velk::FeedbackView>& chooser) {
    chooser->closeView();
    tour.driver.runUntilIdle();
}

const TourStep::Registration kChooserScreenshot{
    22, "chooser-screenshot", [](Tour& tour) -> TourStep::Outcome {
        auto chooser = openChooser(tour);
        if (!chooser) return {false, "the floating button opened no chooser"};
        tour.driver.savePNG(tour.outDir + "/01b-chooser.png");
        chooser->openBugsForm();
        tour.driver.advance(FeedbackFormViewController::kSlideDuration);
        auto form = tour.manager.feedbackFormViewController;
        if (!form) return {false, "the bug card opened no form"};
        // The bug kind may attach the window's picture by itself; otherwise the form's action takes one.
        if (!form->viewModel.screenShotPath()) {
            form->screenshotContainerTapped();
            tour.driver.runUntilIdle();
            auto take = tour.driver.findByIdentifier("velk.screenshotPrompt.take");
            if (!take || !tour.driver.tap(*take)) return {false, "no screenshot prompt"};
            tour.driver.advance(velk::VelkAgentManager::kScreenshotHandOverDelay);
        }
        tour.driver.runUntilIdle();
        tour.driver.savePNG(tour.outDir + "/02b-form-with-screenshot.png");
        const std::string jpeg = readAll(velk::base::FileManager::defaultManager().documentsDirectory() + "/" +
                                         velk::WindowSnapshot::kFileName);
        const std::string sent = send(tour, *form, "The list scrolls back to the top after saving.");
        const bool held = recordHolds(tour, jpeg);
        closeChooser(tour, chooser);
        return {sent == "sent" && held, "chooser; bug form with screenshot " + sent +
                                            (held ? "; the record holds the JPEG" : "; the JPEG is not in the record")};
    }};

const TourStep::Registration kChooserFile{
    23, "chooser-file", [](Tour& tour) -> TourStep::Outcome {
        const fs::path samples = fs::path(tour.outDir) / "samples";
        fs::create_directories(samples);
        const std::string bytes = "Steps to reproduce:\n1. Open a note\n2. Save it\n";
        velk::base::FileManager::defaultManager().write((samples / "steps.txt").string(), bytes);
        velk::ui::PickingService::shared().setHandler(velk::ui::PickingService::folder(samples.string()));
        auto chooser = openChooser(tour);
        if (!chooser) return {false, "the floating button opened no chooser"};
        chooser->openFeatureForm();
        tour.driver.advance(FeedbackFormViewController::kSlideDuration);
        auto form = tour.manager.feedbackFormViewController;
        form->attachmentContainerTapped();
        tour.driver.runUntilIdle();
        tour.driver.tapAlertAction("Choose From Files");
        tour.driver.advance(velk::ui::ViewController::kTransitionDuration);
        tour.driver.advance(velk::ui::ViewController::kTransitionDuration);
        velk::ui::PickingService::shared().setHandler(nullptr);
        tour.savePicture("form-with-file");
        if (!form->viewModel.fileAttachmentPath()) {
            closeChooser(tour, chooser);
            return {false, "no file was attached"};
        }
        const std::string sent = send(tour, *form, "Attach notes to a report.");
        const bool held = recordHolds(tour, bytes);
        closeChooser(tour, chooser);
        return {sent == "sent" && held, "feature form with steps.txt " + sent +
                                            (held ? "; the record holds the file" : "; the file is not in the record")};
    }};

}  // namespace
