// velk-demo: a host application and a scripted tour of the agent. It makes a window, starts the agent against
// --endpoint or a local feedback server, then plays the tour's steps (steps/, one file each) as a user would.
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <optional>

#include "DemoOptions.hpp"
#include "HostScreen.hpp"
#include "Tour.hpp"
#include "TourStep.hpp"
#include "devserver/DevServer.hpp"
#include <velk/agent/AppManager.hpp>
#include <velk/base/Console.hpp>
#include <velk/base/FileManager.hpp>
#include <velk/screens/ThanksAnimations.hpp>
#include <velk/ui/PickingService.hpp>

namespace {

using namespace velk;

// Seconds given to waitUntil for the agent's start-up completion.
constexpr double kStartUpWaitSeconds = 60;

struct Played {
    std::string name;
    TourStep::Outcome outcome;
};

// The agent's diagnostics (the configuration it read, each exchange) go to a file, so the tour's lines stand out.
class ConsoleFile {
public:
    // The handler captures `this`, and the destructor clears it so no line is written to a
    // destroyed stream.
    explicit ConsoleFile(const std::string& path) : file_(path) {
        base::console().setHandler(
            [this](base::Console::Level, std::string_view line) { file_ << line << '\n' << std::flush; });
    }
    ~ConsoleFile() { base::console().setHandler({}); }

private:
    std::ofstream file_;
};

std::vector<std::string> namesOf(const std::vector<TourStep>& steps) {
    std::vector<std::string> names;
    for (const auto& step : steps) names.push_back(step.name);
    return names;
}

// An empty --steps list selects every step.
bool selected(const DemoOptions& options, const TourStep& step) {
    return options.steps.empty() ||
           std::find(options.steps.begin(), options.steps.end(), step.name) != options.steps.end();
}

void printSummary(const std::vector<Played>& played, const Tour& tour, const std::string& consolePath) {
    std::cout << "\nTour summary\n";
    for (const auto& [name, outcome] : played) {
        std::cout << "  " << (outcome.ok ? "ok    " : "FAILED") << " " << name << ": " << outcome.text << "\n";
    }
    std::cout << "Pictures (" << tour.pictures().size() << "): " << tour.outDir << "/\n";
    if (tour.server) {
        std::cout << "Server records: " << tour.serverStore() << "/records/\n";
    }
    std::cout << "Agent console: " << consolePath << "\n";
}

}  // namespace

// Steps are gathered before parsing so the options can check step names against them. The exit
// code is 2 for bad options or a bad pick folder, and 1 for a setup failure, a start-up that fails
// or does not finish, or any failed step.
int main(int argc, char** argv) {
    const std::vector<TourStep> steps = TourStep::all();
    const std::optional<DemoOptions> options = DemoOptions::parse(argc, argv, namesOf(steps));
    if (!options) {
        return 2;
    }
    std::error_code error;
    // The error_code overload reports the failure here instead of throwing.
    std::filesystem::create_directories(options->outDir, error);
    if (error) {
        std::cerr << "Cannot create " << options->outDir << ": " << error.message() << "\n";
        return 1;
    }
    const std::string consolePath = options->outDir + "/console.log";
    // Installed before the agent starts, so all of its diagnostics reach the file.
    ConsoleFile consoleFile(consolePath);
    base::FileManager::defaultManager().setDocumentsDirectory(options->outDir + "/documents");
    if (!options->pickFolder.empty()) {
        bool isDirectory = false;
        // fileExists also sets isDirectory, so a path that is a plain file is refused as well.
        if (!base::FileManager::defaultManager().fileExists(options->pickFolder, &isDirectory) || !isDirectory) {
            std::cerr << "--pick-folder " << options->pickFolder << " is not a folder\n";
            return 2;
        }
        ui::PickingService::shared().setHandler(ui::PickingService::folder(options->pickFolder));
    }

    // The phone the host runs on, with a clock that only the tour moves.
    ui::Screen::main().setSize({390, 844});
    ui::Screen::main().setScale(3);
    // Time moves only when the tour advances this clock through the driver or the tour.
    auto clock = std::make_shared<base::ManualClock>();
    base::RunLoop::main().adoptCurrentThread();
    base::RunLoop::main().setClock(clock);
    auto window = std::make_shared<ui::Window>(gfx::Rect{0, 0, 390, 844});
    window->setRootViewController(std::make_shared<HostScreen>());
    window->makeKeyAndVisible();
    ui::testing::Driver driver(window, *clock);

    std::string endpoint = options->endpoint;
    std::unique_ptr<devserver::DevServer> server;
    // Without --endpoint, a local DevServer stores its data under outDir/server, and the logger
    // and thanks animations are pointed at its URL.
    if (endpoint.empty()) {
        devserver::DevServer::Options serverOptions;
        serverOptions.storeDir = options->outDir + "/server";
        server = std::make_unique<devserver::DevServer>(serverOptions);
        if (!server->start()) {
            std::cerr << "The local feedback server did not start: " << server->errorMessage() << "\n";
            return 1;
        }
        endpoint = server->baseURL();
        AppManager::shared().setLoggerBaseURL(endpoint);
        ThanksAnimations::setBaseURL(endpoint);
    }
    // `server.get()` is null against an --endpoint server, and steps then skip their checks of the
    // server's records.
    Tour tour(driver, window, *clock, *AppManager::shared().velkAgentManager, options->outDir, server.get());

    // Stays empty until the completion callback runs; waitUntil polls it.
    std::optional<bool> started;
    // The sample API key is used when no key was given.
    Manager().updateAgentDetail(window, false, true, "demo-org", "demo-notes", "1.0", endpoint,
                                options->apiKey.empty() ? devserver::kSampleAPIKey : options->apiKey, "Inter", "en",
                                [&started](bool ok) { started = ok; });
    if (!tour.waitUntil([&started] { return started.has_value(); }, kStartUpWaitSeconds)) {
        std::cerr << "start-up against " << endpoint << ": no completion within " << kStartUpWaitSeconds
                  << " seconds (see " << consolePath << ")\n";
        return 1;
    }
    std::cout << "start-up against " << endpoint << (server ? " (local feedback server)" : "") << ": completion "
              << (*started ? "true" : "false") << "\n";

    std::vector<Played> played;
    // Steps keep the numbers all() gave them across the whole tour, even when --steps plays only
    // some of them.
    for (const auto& step : steps) {
        if (!selected(*options, step)) continue;
        tour.beginStep(step.number, step.name);
        played.push_back({step.name, step.play(tour)});
        std::cout << "step " << step.name << ": " << played.back().outcome.text << std::endl;
    }
    printSummary(played, tour, consolePath);
    const bool allOk = std::all_of(played.begin(), played.end(), [](const Played& p) { return p.outcome.ok; });
    // Skipped steps count as ok, because skip() sets ok to true.
    return *started && allOk ? 0 : 1;
}
