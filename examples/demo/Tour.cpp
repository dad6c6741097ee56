/*
 * Holds what every step of the tour shares: the driver, window, manual clock, agent manager,
 * picture folder and optional local server. It also provides saving window pictures under
 * step-numbered names and waiting on the main run loop in wall time. A combined wait turns wall
 * time and the manual clock by turns. beginStep must run before a step's savePicture, since it
 * supplies the number and name used in the file name, and it records the name for played().
 */
#include "Tour.hpp"

#include <cstdio>

#include "devserver/DevServer.hpp"
#include <velk/ui/ImageView.hpp>

Tour::Tour(velk::ui::testing::Driver& driver, std::shared_ptr<velk::ui::Window> window, velk::base::ManualClock& clock,
           velk::VelkAgentManager& manager, std::string outDir, velk::devserver::DevServer* server)
    : driver(driver), window(std::move(window)), clock(clock), manager(manager), outDir(std::move(outDir)),
      server(server) {}

std::string Tour::serverStore() const {
    return server ? server->storeDir() : std::string();
}

std::string Tour::savePicture(const std::string& detail) {
    char number[16];
    // Pads the step number to two digits: step 3 named "thanks" with detail "form" gives
    // "03-thanks-form".
    std::snprintf(number, sizeof number, "%02d", stepNumber_);
    return savePictureNamed(number + ("-" + stepName_) + (detail.empty() ? "" : "-" + detail));
}

std::string Tour::savePictureNamed(const std::string& name) {
    // A screenshot's tile gets its picture from a queue of its own a moment after the form opens, as a user sees it.
    if (auto tile = std::dynamic_pointer_cast<velk::ui::ImageView>(driver.findByIdentifier("velk.attachment.screenshot"))) {
        waitForReply([&] { return tile->image().has_value(); });
    }
    const std::string path = outDir + "/" + name + ".png";
    // A picture that could not be written returns an empty path and is not added to pictures().
    if (!driver.savePNG(path)) {
        return {};
    }
    pictures_.push_back(path);
    return path;
}

bool Tour::waitUntil(const std::function<bool()>& condition, double seconds) {
    return velk::base::RunLoop::main().runUntil(condition, seconds);
}

bool Tour::waitForReply(const std::function<bool()>& condition) {
    constexpr double kTurnSeconds = 0.05;
    constexpr int kTurns = 300;
    // Each turn gives up to 0.05 seconds of wall time to the run loop, then advances the manual
    // clock by 0.05 seconds. After 300 turns (at most about 15 seconds of each), the last check of
    // the condition is the answer.
    for (int turn = 0; turn < kTurns && !condition(); ++turn) {
        waitUntil(condition, kTurnSeconds);
        driver.advance(kTurnSeconds);
    }
    return condition();
}

void Tour::beginStep(int number, const std::string& name) {
    stepNumber_ = number;
    stepName_ = name;
    begun_.insert(name);
}
