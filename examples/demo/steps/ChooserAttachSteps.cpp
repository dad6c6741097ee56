// The floating button opens the chooser; a card opens the bug form, which takes a screenshot through its action
// and is sent; then a file picked from a sample folder is sent. The server's records keep both byte for byte.
#include <filesystem>

#include "../ReportFiller.hpp"
#include "../TourOffer.hpp"
#include "../TourStep.hpp"
#include <velk/agent/WindowSnapshot.hpp>
#include <velk/base/FileManager.hpp>
#include <velk/screens/FeedbackFormViewController.hpp>
#include <velk/ui/PickingService.hpp>
#include <velk/ui/ViewController.hpp>

namespace {

namespace fs = std::filesystem;

using Kind = TourOffer::Kind;


// Unreadable files give an empty string, which never counts as held in sendHolding.
std::string readAll(const std::string& path) {
    return velk::base::FileManager::defaultManager().contents(path).value_or(std::string());
}

// Sends the filled form; then whether the stored media file holds exactly these bytes.
TourStep::Outcome sendHolding(const Tour& tour, ReportFiller& filler, const std::string& kind, const std::string& bytes,
                              const std::string& what) {
    bool sent = false;
    const std::string outcome = filler.fillAndSend(&sent);
    if (!sent) return {false, what + "; " + outcome};
    // Another server keeps the file its own way: the thank-you view the user saw decides.
    if (!tour.server) return {true, what + "; " + outcome};
    // Empty expected bytes count as not held, so a missing source file cannot match an empty
    // stored one.
    const bool held = !bytes.empty() && readAll(filler.storedMedia(kind)) == bytes;
    return {held, what + "; " + outcome + (held ? "; the record holds it byte for byte" : "; it is not in the record")};
}

// Answers any alert and closes everything before reporting the failure.
TourStep::Outcome failed(ReportFiller& filler, const std::string& what) {
    filler.answerAlert();
    filler.closeAll();
    return {false, what};
}

// Order 22, preferring the bug kind. The chooser is pictured before a card opens the form.
const TourStep::Registration kChooserScreenshot{
    22, "chooser-screenshot", [](Tour& tour) -> TourStep::Outcome {
        // With one kind, the floating button opens its form directly, so there is no chooser to
        // show.
        if (TourOffer(tour).single()) return TourStep::Outcome::skip("the server offers one kind: no chooser");
        const TourOffer::Filled filled = TourOffer(tour).firstReport(
            {Kind::bug, Kind::feedback, Kind::feature}, 4, "The list scrolls back to the top after saving.");
        if (!filled.report) return TourStep::Outcome::skip(filled.why);
        ReportFiller filler(tour, *filled.report);
        if (auto problem = filler.openChooser()) return failed(filler, *problem);
        tour.savePictureNamed("01b-chooser");
        if (auto problem = filler.openKind()) return failed(filler, *problem);
        const auto& form = filler.form();
        // The bug kind may attach the window's picture by itself; otherwise the form's action takes one.
        if (!form->viewModel.screenShotPath()) {
            if (form->screenshotContainer->isHidden()) {
                filler.closeAll();
                return TourStep::Outcome::skip("the server turns the screenshot action off");
            }
            if (!filler.tap(*form->screenshotContainer)) return failed(filler, "no screenshot action");
            tour.driver.runUntilIdle();
            auto take = tour.driver.findByIdentifier("velk.screenshotPrompt.take");
            if (!take || !tour.driver.tap(*take)) return failed(filler, "no screenshot prompt");
            tour.driver.advance(velk::VelkAgentManager::kScreenshotHandOverDelay);
        }
        filler.showTop();
        tour.savePictureNamed("02b-form-with-screenshot");
        // Read after the screenshot was taken: the window snapshot in the documents directory is
        // the expected content of the stored image.
        const std::string jpeg = readAll(velk::base::FileManager::defaultManager().documentsDirectory() + "/" +
                                         velk::WindowSnapshot::kFileName);
        return sendHolding(tour, filler, "image", jpeg, "chooser; " + filled.report->kind + " form with its screenshot");
    }};

// Order 23. It writes steps.txt into a samples folder under outDir and points the picker at that
// folder, so the stored file can be compared with these fixed bytes.
const TourStep::Registration kChooserFile{
    23, "chooser-file", [](Tour& tour) -> TourStep::Outcome {
        const fs::path samples = fs::path(tour.outDir) / "samples";
        fs::create_directories(samples);
        const std::string bytes = "Steps to reproduce:\n1. Open a note\n2. Save it\n";
        velk::base::FileManager::defaultManager().write((samples / "steps.txt").string(), bytes);
        velk::ui::PickingService::shared().setHandler(velk::ui::PickingService::folder(samples.string()));
        const TourOffer::Filled filled =
            TourOffer(tour).firstReport({Kind::feature, Kind::bug, Kind::feedback}, 4, "Attach notes to a report.");
        if (!filled.report) return TourStep::Outcome::skip(filled.why);
        ReportFiller filler(tour, *filled.report);
        bool skipped = false;
        // Invoked at once, so the handler reset below runs on every path. `skipped` tells an
        // action the server turned off apart from a failure, since both return a reason.
        const auto picked = [&]() -> std::optional<std::string> {
            if (auto problem = filler.open()) return problem;
            if (auto why = filler.unavailable(*filler.form()->attachmentContainer)) {
                skipped = true;
                return why;
            }
            if (!filler.tap(*filler.form()->attachmentContainer)) return "no file action";
            tour.driver.runUntilIdle();
            tour.driver.tapAlertAction("Choose From Files");
            // Two transition durations pass before the form is checked for the attached file.
            tour.driver.advance(velk::ui::ViewController::kTransitionDuration);
            tour.driver.advance(velk::ui::ViewController::kTransitionDuration);
            if (!filler.form()->viewModel.fileAttachmentPath()) return "no file was attached";
            return std::nullopt;
        }();
        // Cleared on every path, whether the step skips, fails or attached the file.
        velk::ui::PickingService::shared().setHandler(nullptr);
        if (skipped) {
            filler.closeAll();
            return TourStep::Outcome::skip(*picked);
        }
        if (picked) return failed(filler, *picked);
        tour.savePicture("form-with-file");
        return sendHolding(tour, filler, "file", bytes, filled.report->kind + " form with steps.txt");
    }};

}  // namespace
