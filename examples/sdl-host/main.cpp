// velk-sdl-host: the agent in a real desktop window. An SDL2 program draws its own notes screen, shows the agent's
// window over it and passes on the mouse, keyboard text, editing keys, wheel and size; its file dialog answers the
// agent's pickers from a folder. Without --endpoint it starts a local feedback server, as the demo does.
//   velk-sdl-host [--endpoint URL] [--api-key KEY] [--pick-folder DIR] [--store DIR] [--scale N]
#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <iostream>
#include <memory>
#include <string>

#include "SdlHostWindow.hpp"
#include "TestChannel.hpp"
#include "devserver/DevServer.hpp"
#include <velk/agent/AppManager.hpp>
#include <velk/base/Console.hpp>
#include <velk/screens/ThanksAnimations.hpp>
#include <velk/ui/PickingService.hpp>

namespace {

using namespace velk;

// An empty endpoint means a local feedback server is started; the store folder is used only by
// that server.
struct Options {
    std::string endpoint;
    std::string apiKey;
    std::string pickFolder;
    std::string store = "sdl-host-store";
    double scale = 1;
};

std::optional<Options> parse(int argc, char** argv) {
    Options options;
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        // Every option needs a value, so a flag in last position with nothing after it prints the
        // usage and fails.
        if (i + 1 >= argc) {
            std::cerr << "usage: " << argv[0]
                      << " [--endpoint URL] [--api-key KEY] [--pick-folder DIR] [--store DIR] [--scale N]\n";
            return std::nullopt;
        }
        const std::string value = argv[++i];
        if (argument == "--endpoint") options.endpoint = value;
        else if (argument == "--api-key") options.apiKey = value;
        else if (argument == "--pick-folder") options.pickFolder = value;
        else if (argument == "--store") options.store = value;
        else if (argument == "--scale") options.scale = std::stod(value);
        else {
            std::cerr << "unknown argument " << argument << "\n";
            return std::nullopt;
        }
    }
    return options;
}

// The host's file dialog: it offers the folder's files of a wanted type and the user takes the first, a moment
// later, as a dialog answers after the user chose.
ui::PickingService::Handler fileDialog(std::string folder) {
    // The folder is captured by value, so the handler does not depend on the Options it came from.
    return [folder](const ui::PickingService::Request& request, ui::PickingService::Answer answer) {
        std::vector<std::filesystem::path> files;
        std::error_code error;
        // With the error_code overload, a missing or unreadable folder yields no files instead of
        // throwing, so the dialog reports "cancelled".
        for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
            if (entry.is_regular_file() && ui::PickingService::accepts(request, entry.path().filename().string())) {
                files.push_back(entry.path());
            }
        }
        // Paths are sorted, so the file taken is the first in path order.
        std::sort(files.begin(), files.end());
        std::cout << "dialog " << (files.empty() ? "cancelled" : files.front().string()) << std::endl;
        // The answer is posted to the run loop, so it reaches the requester after this handler has
        // returned.
        base::RunLoop::main().async([answer, files] {
            if (files.empty()) answer(std::nullopt);
            else answer(std::vector<base::URL>{base::URL::fileURL(files.front().string())});
        });
    };
}

}  // namespace

int main(int argc, char** argv) {
    const std::optional<Options> options = parse(argc, argv);
    // Bad arguments exit with 2, and startup failures below exit with 1.
    if (!options) return 2;
    // The agent's own lines go to standard error; standard output carries the test channel's answers.
    base::console().setHandler([](base::Console::Level level, std::string_view line) {
        std::cerr << (level == base::Console::Level::error ? "agent error: " : "agent: ") << line << '\n';
    });
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        std::cerr << "SDL could not start: " << SDL_GetError() << "\n";
        return 1;
    }
    SDL_SetHint(SDL_HINT_RENDER_DRIVER, "software");
    // The wake handler pushes a custom event so SDL_WaitEventTimeout returns when the run loop
    // gets new work, such as a line posted by the test channel's reader thread.
    const Uint32 wakeEvent = SDL_RegisterEvents(1);
    auto& loop = base::RunLoop::main();
    loop.setWakeUpHandler([wakeEvent] {
        SDL_Event event{};
        event.type = wakeEvent;
        SDL_PushEvent(&event);
    });

    // The scale is set before the host window is built, because the host reads it once in its
    // constructor.
    ui::Screen::main().setScale(options->scale);
    ui::Screen::main().setSize({390, 844});
    {
        // The block ensures the host, the server, the observer and the channel are destroyed
        // before SDL_Quit.
        SdlHostWindow host("VelkAgent SDL host", {390, 844});
        if (!host.ok()) {
            std::cerr << "No SDL window: " << SDL_GetError() << "\n";
            SDL_Quit();
            return 1;
        }
        if (!options->pickFolder.empty()) ui::PickingService::shared().setHandler(fileDialog(options->pickFolder));

        std::string endpoint = options->endpoint;
        std::unique_ptr<devserver::DevServer> server;
        if (endpoint.empty()) {
            devserver::DevServer::Options serverOptions;
            serverOptions.storeDir = options->store;
            server = std::make_unique<devserver::DevServer>(serverOptions);
            if (!server->start()) {
                std::cerr << "The local feedback server did not start: " << server->errorMessage() << "\n";
                return 1;
            }
            endpoint = server->baseURL();
            // The logger and the thanks animations then use the local server as well.
            AppManager::shared().setLoggerBaseURL(endpoint);
            ThanksAnimations::setBaseURL(endpoint);
            // This stdout line tells a test the server's address and its store folder.
            std::cout << "server " << endpoint << " " << server->storeDir() << std::endl;
        }

        // needsDisplay starts true so the first frame is drawn without waiting for a notification.
        bool needsDisplay = true;
        const auto redraw = base::NotificationCenter::defaultCenter().addObserver(
            ui::Window::kNeedsDisplayNotification, [&](const base::Notification&) { needsDisplay = true; },
            host.window());
        bool running = true;
        // The channel reads the host through lambdas that capture it by reference. The host is
        // declared earlier in the same block, so it outlives the channel.
        TestChannel channel({host.window(), [&host] { return host.redraws(); }, [&host] { return host.presented(); }},
                            [&running] { running = false; });

        Manager().updateAgentDetail(host.window(), false, true, "sdl-org", "sdl-notes", "1.0", endpoint,
                                    options->apiKey.empty() ? devserver::kSampleAPIKey : options->apiKey, "Inter",
                                    "en", [](bool started) { std::cout << "started " << started << std::endl; });
        while (running) {
            // With no scheduled work, the wait is -1, meaning wait without a timeout; 0.0123
            // seconds becomes 13 ms.
            const std::optional<double> wait = loop.timeUntilNextWork();
            SDL_Event event;
            if (SDL_WaitEventTimeout(&event, wait ? int(std::ceil(*wait * 1000)) : -1)) {
                // After the first event, the rest of the queue is drained before the run loop runs
                // once.
                do {
                    // SDL_QUIT is still passed to handle, which ignores it.
                    if (event.type == SDL_QUIT) running = false;
                    host.handle(event);
                } while (SDL_PollEvent(&event));
            }
            loop.runOnce();
            // A frame is drawn only after the agent's window has asked for display since the last
            // draw.
            if (needsDisplay) {
                needsDisplay = false;
                host.draw();
            }
        }
        // The wake handler is cleared so the run loop no longer pushes SDL events once the host is
        // gone.
        loop.setWakeUpHandler({});
    }
    SDL_Quit();
    return 0;
}
