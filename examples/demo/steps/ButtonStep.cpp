// The host's first screen once the agent has started: the floating button over the host's notes.
#include "../TourStep.hpp"

namespace {

const TourStep::Registration kButton{10, "button", [](Tour& tour) -> TourStep::Outcome {
    tour.driver.runUntilIdle();
    const bool shown = tour.driver.findByTag(velk::VelkAgentManager::kButtonTag) != nullptr;
    const std::string picture = tour.savePicture();
    if (!shown) {
        return {false, "no floating button in the window (does the configuration offer it?)"};
    }
    return {!picture.empty(), picture.empty() ? "floating button shown; picture not saved" : "floating button shown"};
}};

}  // namespace
