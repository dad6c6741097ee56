// velk-demo: a host application that starts the agent in its window and saves what a user sees.
#include <chrono>
#include <filesystem>
#include <iostream>
#include <memory>
#include <optional>

#include "DemoOptions.hpp"
#include "HostScreen.hpp"
#include <velk/agent/AppManager.hpp>
#include <velk/agent/VelkAgent.hpp>
#include <velk/base/Clock.hpp>
#include <velk/base/FileManager.hpp>
#include "devserver/DevServer.hpp"
#include <velk/ui/PickingService.hpp>
#include <velk/ui/testing/Driver.hpp>

namespace {

using namespace velk;

constexpr double kStartUpWaitSeconds = 60;

// Turns the main run loop until the value is set or the wall-clock wait is over.
template <class T>
bool pumpUntil(const std::optional<T>& value, double seconds) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (!value && std::chrono::steady_clock::now() < end) {
        base::RunLoop::main().runOnce(0.02);
    }
    return value.has_value();
}

void printReceived(const devserver::DevServer& server) {
    std::cout << "The feedback server received:\n";
    for (const auto& request : server.requests()) {
        std::cout << "  " << request.method << " " << request.path << (request.query.empty() ? "" : "?")
                  << request.query << " -> " << request.status << "\n";
    }
}

}  // namespace

int main(int argc, char** argv) {
    const std::optional<DemoOptions> options = DemoOptions::parse(argc, argv);
    if (!options) {
        return 2;
    }
    std::error_code error;
    std::filesystem::create_directories(options->outDir, error);
    if (error) {
        std::cerr << "Cannot create " << options->outDir << ": " << error.message() << "\n";
        return 1;
    }
    base::FileManager::defaultManager().setDocumentsDirectory(options->outDir + "/documents");
    if (!options->pickFolder.empty()) {
        bool isDirectory = false;
        if (!base::FileManager::defaultManager().fileExists(options->pickFolder, &isDirectory) || !isDirectory) {
            std::cerr << "The pick folder " << options->pickFolder << " is not a folder\n";
            return 2;
        }
        ui::PickingService::shared().setHandler(ui::PickingService::folder(options->pickFolder));
    }

    // The phone the host runs on, with a clock that only the scenario moves.
    ui::Screen::main().setSize({390, 844});
    ui::Screen::main().setScale(3);
    auto clock = std::make_shared<base::ManualClock>();
    base::RunLoop::main().adoptCurrentThread();
    base::RunLoop::main().setClock(clock);
    auto window = std::make_shared<ui::Window>(gfx::Rect{0, 0, 390, 844});
    window->setRootViewController(std::make_shared<HostScreen>());
    window->makeKeyAndVisible();
    ui::testing::Driver driver(window, *clock);

    std::string endpoint = options->endpoint;
    devserver::DevServer::Options serverOptions;
    serverOptions.storeDir = options->outDir + "/server";
    devserver::DevServer server(serverOptions);
    if (endpoint.empty()) {
        if (!server.start()) {
            std::cerr << "The local feedback server did not start: " << server.errorMessage() << "\n";
            return 1;
        }
        endpoint = server.baseURL();
        AppManager::shared().setLoggerBaseURL(endpoint);
        std::cout << "Local feedback server at " << endpoint << "\n";
    }

    std::optional<bool> started;
    Manager().updateAgentDetail(window, false, true, "demo-org", "demo-notes", "1.0", endpoint,
                                devserver::kSampleAPIKey, "Inter", "en", [&started](bool ok) { started = ok; });
    if (!pumpUntil(started, kStartUpWaitSeconds)) {
        std::cerr << "The agent's start-up did not complete within " << kStartUpWaitSeconds << " seconds\n";
        return 1;
    }
    std::cout << "Start-up completion: " << (*started ? "true" : "false") << "\n";

    driver.runUntilIdle();
    const std::string picture = options->outDir + "/01-start.png";
    const bool saved = driver.savePNG(picture);
    if (saved) {
        std::cout << "Saved " << picture << "\n";
    }
    if (server.isRunning()) {
        printReceived(server);
    }
    return *started && saved ? 0 : 1;
}
