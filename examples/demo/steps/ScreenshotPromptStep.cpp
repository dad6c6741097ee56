// The screenshot prompt over the host's window, and "take": the window's picture without the agent's views.
#include <filesystem>

#include "../TourStep.hpp"
#include <velk/agent/WindowSnapshot.hpp>
#include <velk/base/FileManager.hpp>
#include <velk/gfx/Image.hpp>

namespace {

const TourStep::Registration kScreenshotPrompt{41, "screenshot-prompt", [](Tour& tour) -> TourStep::Outcome {
    auto& manager = tour.manager;
    auto button = tour.driver.findByTag(velk::VelkAgentManager::kButtonTag);
    if (!button) {
        return {false, "no floating button to hide"};
    }
    // What the form's screenshot action does first: the agent's views go.
    button->setHidden(true);
    manager.showTakeScreenshotView();
    tour.driver.runUntilIdle();
    const std::string picture = tour.savePicture();
    auto take = tour.driver.findByIdentifier("velk.screenshotPrompt.take");
    if (!take || !tour.driver.tap(*take)) {
        manager.screenshotCancel();
        tour.driver.runUntilIdle();
        return {false, "the prompt's take control is not tappable"};
    }
    tour.driver.advance(velk::VelkAgentManager::kScreenshotHandOverDelay);
    const std::string file =
        velk::base::FileManager::defaultManager().documentsDirectory() + "/" + velk::WindowSnapshot::kFileName;
    const auto snapshot = velk::gfx::Image::contentsOfFile(file);
    const bool buttonBack = !button->isHidden();
    if (!snapshot) {
        return {false, "take wrote no readable JPEG"};
    }
    return {buttonBack && !picture.empty(),
            "prompt shown; take wrote " + std::string(velk::WindowSnapshot::kFileName) + " (" +
                std::to_string(snapshot->pixelWidth()) + " x " + std::to_string(snapshot->pixelHeight()) +
                " JPEG)" + (buttonBack ? "; floating button back" : "; floating button still hidden")};
}};

}  // namespace
