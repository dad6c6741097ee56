#pragma once
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include <velk/agent/VelkAgent.hpp>
#include <velk/base/Clock.hpp>
#include <velk/ui/testing/Driver.hpp>

namespace velk::devserver {
class DevServer;
}

// What every step of the demo's tour works with. A step starts at the host's screen with the floating button
// showing and leaves it that way (it closes what it opened), so any subset of steps can run.
class Tour {
public:
    Tour(velk::ui::testing::Driver& driver, std::shared_ptr<velk::ui::Window> window, velk::base::ManualClock& clock,
         velk::VelkAgentManager& manager, std::string outDir, velk::devserver::DevServer* server);

    velk::ui::testing::Driver& driver;
    const std::shared_ptr<velk::ui::Window> window;
    velk::base::ManualClock& clock;
    velk::VelkAgentManager& manager;
    const std::string outDir;                 // the picture folder
    velk::devserver::DevServer* const server;  // the local feedback server, none with --endpoint

    // The local server's store (records/, uploads/, logger/, survey/); empty with --endpoint.
    std::string serverStore() const;

    // Saves the window as <outDir>/NN-<step>.png, or NN-<step>-<detail>.png for a step's further pictures.
    // The path written, or empty (with a console line) when it could not be written.
    std::string savePicture(const std::string& detail = "");
    // Saves the window as <outDir>/<name>.png, for the pictures the tour's readers know by name (03-thanks).
    std::string savePictureNamed(const std::string& name);
    // Turns the main run loop until the condition holds, for up to `seconds` of wall time: server replies
    // arrive from the network's thread, so the manual clock alone does not bring them.
    bool waitUntil(const std::function<bool()>& condition, double seconds = 30);
    // Waits for what a server reply brings on screen (a thank-you view, an alert): the reply comes in wall time,
    // and what follows it on the demo's manual clock, so both are turned until the condition holds.
    bool waitForReply(const std::function<bool()>& condition);

    // Set by the tour's runner before each step.
    void beginStep(int number, const std::string& name);
    // Whether the step was played earlier in this tour (a step may be played alone).
    bool played(const std::string& name) const { return begun_.count(name) > 0; }
    const std::vector<std::string>& pictures() const { return pictures_; }

private:
    int stepNumber_ = 0;
    std::string stepName_;
    std::vector<std::string> pictures_;
    std::set<std::string> begun_;
};
