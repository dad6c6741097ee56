// The feedback form's screenshot action: the prompt over the host's window, "take", the screenshot's tile on the
// form, and the report sent with it; the stored JPEG is decoded.
#include "../ReportFiller.hpp"
#include "../TourOffer.hpp"
#include "../TourStep.hpp"
#include <velk/gfx/Image.hpp>
#include <velk/screens/FeedbackFormViewController.hpp>
#include <velk/ui/StackView.hpp>

namespace {

using Kind = TourOffer::Kind;

// Step 41 skips when no report can be filled or the form offers no screenshot action, and fails at
// the first stage that does not come through.
const TourStep::Registration kScreenshotPrompt{41, "screenshot-prompt", [](Tour& tour) -> TourStep::Outcome {
    const TourOffer::Filled filled = TourOffer(tour).firstReport(
        {Kind::feedback, Kind::feature, Kind::bug}, 4, "The list keeps its place after saving now.");
    if (!filled.report) return TourStep::Outcome::skip(filled.why);
    ReportFiller filler(tour, *filled.report);
    // Each failure answers any alert left open and closes what the filler opened, so later steps
    // start from the bare window.
    const auto fail = [&](const std::string& what) {
        filler.answerAlert();
        filler.closeAll();
        return TourStep::Outcome{false, what};
    };
    if (auto problem = filler.open()) return fail(*problem);
    const auto& form = filler.form();
    // A missing screenshot action is a skip with the filler's reason, not a failure.
    if (auto why = filler.unavailable(*form->screenshotContainer)) {
        filler.closeAll();
        return TourStep::Outcome::skip(*why);
    }
    if (!filler.tap(*form->screenshotContainer)) return fail("the form's screenshot action is not tappable");
    tour.driver.runUntilIdle();
    tour.savePictureNamed("04-screenshot-prompt");
    auto take = tour.driver.findByIdentifier("velk.screenshotPrompt.take");
    if (!take || !tour.driver.tap(*take)) return fail("the prompt's take control is not tappable");
    // The form is checked only after the manager's hand-over delay has passed.
    tour.driver.advance(velk::VelkAgentManager::kScreenshotHandOverDelay);
    // The screenshot counts as attached only if the form is shown, has its recordingView and its
    // view model holds a screenshot path.
    if (form->isHidden() || !form->recordingView || !form->viewModel.screenShotPath()) {
        return fail("the form came back without the screenshot");
    }
    tour.savePicture("attached");

    bool sent = false;
    const std::string outcome = filler.fillAndSend(&sent);
    // Without a local server there is no stored file to read back, so the send result alone
    // decides.
    if (!sent || !tour.server) return {sent, outcome};
    const std::string jpeg = filler.storedMedia("image");
    if (jpeg.empty()) return {false, outcome + "; the record names no stored picture"};
    const std::string name = velk::base::URL::fileURL(jpeg).lastPathComponent();
    // Decoding the stored file shows the server kept a readable picture, and its pixel size goes
    // into the outcome.
    const auto image = velk::gfx::Image::contentsOfFile(jpeg);
    if (!image) return {false, outcome + "; " + name + " does not decode"};
    return {true, outcome + "; " + name + " decodes, " + std::to_string(image->pixelWidth()) + " x " +
                      std::to_string(image->pixelHeight()) + " JPEG"};
}};

}  // namespace
