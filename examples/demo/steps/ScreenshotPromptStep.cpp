// The feedback form's screenshot action: the prompt over the host's window, "take", the screenshot's tile on the
// form, and the report sent with it; the stored JPEG is decoded.
#include "../FormFiller.hpp"
#include "../TourStep.hpp"
#include <velk/gfx/Image.hpp>
#include <velk/screens/FeedbackFormViewController.hpp>
#include <velk/ui/StackView.hpp>

namespace {

const TourStep::Registration kScreenshotPrompt{41, "screenshot-prompt", [](Tour& tour) -> TourStep::Outcome {
    auto form = FormFiller::openFromChooser(tour, "velk.chooser.feedback");
    if (!form) {
        return {false, "no feedback form"};
    }
    FormFiller filler(tour, form);
    const auto stop = [&](const std::string& why) -> TourStep::Outcome {
        filler.close();
        return {false, why};
    };
    if (!filler.tap(*form->screenshotContainer)) {
        return stop("the form's screenshot action is not tappable");
    }
    tour.driver.runUntilIdle();
    tour.savePictureNamed("04-screenshot-prompt");
    auto take = tour.driver.findByIdentifier("velk.screenshotPrompt.take");
    if (!take || !tour.driver.tap(*take)) {
        return stop("the prompt's take control is not tappable");
    }
    tour.driver.advance(velk::VelkAgentManager::kScreenshotHandOverDelay);
    if (form->isHidden() || !form->recordingView || !form->viewModel.screenShotPath()) {
        return stop("the form came back without the screenshot");
    }
    tour.savePicture("attached");
    if (std::string failed = filler.fill({.stars = 4,
                                          .email = "ada@example.com",
                                          .category = "Design",
                                          .comment = "The list keeps its place after saving now."});
        !failed.empty()) {
        return stop(failed);
    }
    const FormFiller::Sent sent = filler.submit();
    const bool closed = filler.close();
    if (!sent.thanked || !closed) {
        return {false, sent.describe() + (closed ? "" : "; the agent's views did not all close")};
    }
    if (!tour.server) {
        return {true, "screenshot taken through the prompt; " + sent.describe()};
    }
    const std::string jpeg = sent.mediaFile("image");
    if (jpeg.empty()) {
        return {false, sent.describe() + "; the record names no stored picture"};
    }
    const std::string name = velk::base::URL::fileURL(jpeg).lastPathComponent();
    const auto image = velk::gfx::Image::contentsOfFile(jpeg);
    if (!image) {
        return {false, sent.describe() + "; " + name + " does not decode"};
    }
    return {true, sent.describe() + "; " + name + " decodes, " + std::to_string(image->pixelWidth()) + " x " +
                      std::to_string(image->pixelHeight()) + " JPEG"};
}};

}  // namespace
