// velk-host ENDPOINT [API_KEY]: a host with its own event loop and sound output starts the installed agent in its
// window, redraws when the agent's window asks and taps the floating button; it routes the agent's console, draws
// its own screen under the agent's views and answers the file picker with its own dialog; it types and pastes a
// megabyte into each field, resizes the window and survives sizes no screen has.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdint>
#include <ctime>
#include <limits>
#include <functional>
#include <iostream>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include <velk/agent/VelkAgent.hpp>
#include <ui/Window.hpp>  // the host's own

namespace {

using namespace velk;

// The host's own event loop (here a condition variable; SDL_PushEvent or g_main_context_wakeup elsewhere):
// the agent's run loop wakes it when work is posted from any thread, and says how long it may sleep.
class HostLoop {
public:
    HostLoop() {
        base::RunLoop::main().setWakeUpHandler([this] {
            std::lock_guard lock(mutex_);
            woken_ = true;
            wake_.notify_one();
        });
    }
    ~HostLoop() { base::RunLoop::main().setWakeUpHandler({}); }

    // Turns until the condition holds or `seconds` of wall time pass.
    bool runUntil(const std::function<bool()>& condition, double seconds) {
        auto& agentLoop = base::RunLoop::main();
        const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (!condition()) {
            const double remaining = std::chrono::duration<double>(end - std::chrono::steady_clock::now()).count();
            if (remaining <= 0) return false;
            {
                std::unique_lock lock(mutex_);
                const double sleep = std::min(remaining, agentLoop.timeUntilNextWork().value_or(remaining));
                wake_.wait_for(lock, std::chrono::duration<double>(sleep), [this] { return woken_; });
                woken_ = false;
            }
            agentLoop.runOnce();
        }
        return true;
    }

private:
    std::mutex mutex_;
    std::condition_variable wake_;
    bool woken_ = false;
};

// The host's own sound output in place of the ALSA device (SDL_QueueAudio in an SDL host).
class HostSound final : public media::AudioOutput {
public:
    bool write(const std::int16_t*, std::int64_t frames) override {
        played_ += frames;
        return true;
    }
    void discard() override {}

private:
    std::int64_t played_ = 0;
};

// The processor time the calling thread has used: what the host's main thread gave the agent.
double threadSeconds() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) * 1e-9;
}

// Receives what the host's document picker picked.
class PickedDocument : public DocumentDelegate {
public:
    void didPickDocument(std::shared_ptr<Document> document) override {
        name = document ? document->fileURL().lastPathComponent() : "(cancelled)";
    }
    std::optional<std::string> name;
};

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2 && argc != 3) {
        std::cerr << "usage: " << argv[0] << " ENDPOINT [API_KEY]\n";
        return 2;
    }
    // The agent's console, routed: failures to stderr, the rest counted (a real host logs them at debug level).
    int debugLines = 0;
    base::console().setHandler([&debugLines](base::Console::Level level, std::string_view line) {
        if (level == base::Console::Level::error) {
            std::cerr << "agent: " << line << "\n";
        } else {
            ++debugLines;
        }
    });
    std::cout << "C++ standard: " << __cplusplus << "\n";
    std::cout << "Framework resources: " << gfx::Bundle::framework().path() << "\n";
    std::cout << "Application id: " << base::ProcessInfo::shared().applicationId() << "\n";

    media::AudioOutput::setDefaultFactory([](int, int) { return std::make_shared<HostSound>(); });
    const bool hostSound = std::dynamic_pointer_cast<HostSound>(media::AudioOutput::makeDefault(44100, 1)) != nullptr;
    std::cout << "Players play through the host's sound output: " << (hostSound ? "yes" : "no") << "\n";

    HostLoop loop;
    auto window = std::make_shared<ui::Window>(gfx::Rect{0, 0, 390, 844});
    window->setRootViewController(std::make_shared<ui::ViewController>());
    window->makeKeyAndVisible();
    window->setHasPhysicalKeyboard(true);  // the simulated keyboard is never drawn
    std::string clipboard = "pasted";
    window->setClipboard({[](const std::string&) {}, [&clipboard] { return std::optional<std::string>(clipboard); }});
    host::ui::Window screen(window);
    screen.drawOwnScreen(0xff2060c0);

    std::optional<bool> started;
    Manager().updateAgentDetail(window, false, true, "org", "product", "1.0", argv[1], argc == 3 ? argv[2] : "",
                                "Inter", "en", [&started](bool ok) { started = ok; });
    if (!loop.runUntil([&] { return started.has_value(); }, 60)) {
        std::cerr << "No start-up completion\n";
        return 1;
    }
    std::cout << "Start-up completion: " << (*started ? "true" : "false") << "\n";
    std::cout << "Console lines routed: " << (debugLines > 0 ? "yes" : "no") << "\n";
    if (!*started) return 0;

    const gfx::Color own = window->snapshot(1).colorAt(195, 300);
    std::cout << "Own screen under the agent's views: " << (own.blue > 0.7 && own.red < 0.2 ? "yes" : "no") << "\n";

    // The host's file dialog answers the picker when the user has chosen (here, a moment later, the program itself).
    ui::PickingService::shared().setHandler([&](const ui::PickingService::Request&, ui::PickingService::Answer answer) {
        base::RunLoop::main().asyncAfter(0.1, [answer, path = std::string(argv[0])] {
            answer(std::vector<base::URL>{base::URL::fileURL(path)});
        });
    });
    auto picked = std::make_shared<PickedDocument>();
    DocumentPicker picker(window->rootViewController(), picked);  // a plain member or local is fine
    picker.displayPicker();
    loop.runUntil([&] { return picked->name && !window->rootViewController()->presentedViewController(); }, 10);
    std::cout << "Picked through the host's dialog: " << picked->name.value_or("nothing") << "\n";

    auto button = window->viewWithTag(VelkAgentManager::kButtonTag);
    if (!button) {
        std::cerr << "No floating button in the window\n";
        return 1;
    }
    const int framesBeforeTap = screen.frames();
    const auto touched = screen.tap(button->convertToWindow({button->bounds().midX(), button->bounds().midY()}));
    if (!touched || !touched->isDescendantOf(button.get())) {
        std::cerr << "The tap did not reach the floating button\n";
        return 1;
    }
    std::cout << "The tap reached the floating button\n";
    loop.runUntil([&] { return screen.frames() > framesBeforeTap; }, 10);
    std::cout << "Redrawn on request: " << (framesBeforeTap > 0 && screen.frames() > framesBeforeTap ? "yes" : "no")
              << " (" << screen.frames() << " frames of " << screen.frame().pixelWidth() << "x"
              << screen.frame().pixelHeight() << ")\n";

    // The bug form slides in: the window asks for a frame at each step of the slide, then stops asking. A loaded
    // machine draws fewer steps; more than two frames means some were drawn during the slide, not only at its end.
    VelkAgentManager::open(VelkAgentManager::VelkModule::BUGS);
    const int framesBeforeSlide = screen.frames();
    loop.runUntil([&] { return !window->isAnimating(); }, 10);
    loop.runUntil([] { return false; }, 0.1);
    std::cout << "Frames while the form slid in: " << (screen.frames() - framesBeforeSlide > 2 ? "several" : "few")
              << "\n";

    // Tab to the first field, type non-Latin text and paste.
    screen.key(ui::Key::tab);
    screen.text("Grüße, 日本");
    screen.key(ui::Key::paste);
    auto field = window->firstResponder();
    std::cout << "Typed: " << (field ? field->accessibilityLabel() : std::string("(nothing editing)")) << "\n";

    // A megabyte through the input method, then one pasted, into each field the tab key reaches: the text is kept
    // whole, and the main thread's time for it (the change, its layout and the next frame) is printed.
    std::string megabyte;
    while (megabyte.size() < (1u << 20)) megabyte += "Grüße, 日本: a long report of what happened. ";
    std::set<ui::View*> visited;
    int wholeFields = 0;
    double slowest = 0;
    for (auto editing = window->firstResponder(); editing && visited.insert(editing.get()).second;
         screen.key(ui::Key::tab), editing = window->firstResponder()) {
        for (const bool paste : {false, true}) {
            screen.key(ui::Key::selectAll);
            screen.key(ui::Key::deleteBackward);
            const double start = threadSeconds();
            if (paste) {
                clipboard = megabyte;
                screen.key(ui::Key::paste);
            } else {
                screen.text(megabyte);
            }
            loop.runUntil([] { return false; }, 0);
            slowest = std::max(slowest, threadSeconds() - start);
            if (editing->accessibilityLabel() != megabyte) break;
            if (paste) ++wholeFields;
        }
    }
    std::cout << "1 MB typed and pasted, kept whole: " << wholeFields << " of " << visited.size()
              << " fields (slowest " << std::lround(slowest * 1000) << " ms of the main thread)\n";

    screen.wheel({195, 600}, 0, 80);
    screen.resize(600, 700);
    loop.runUntil([] { return false; }, 0.1);
    auto edited = window->firstResponder();
    const double fieldWidth = edited ? edited->convert(edited->bounds(), nullptr).width() : 0;
    std::cout << "Resized: " << screen.frame().pixelWidth() << "x" << screen.frame().pixelHeight()
              << "; the edited field follows the width: " << (fieldWidth > 500 ? "yes" : "no") << " ("
              << std::lround(fieldWidth) << " pt)\n";

    // Sizes no screen has: the window takes the nearest it can draw, and the host goes on.
    const double nan = std::numeric_limits<double>::quiet_NaN(), huge = std::numeric_limits<double>::max();
    for (const auto [width, height] : {std::pair{1073741840.0, 700.0}, {2147483647.0, 1e9}, {huge, huge},
                                       {nan, 700.0}, {-5.0, 0.0}, {0.0, 0.0}}) {
        screen.resize(width, height);
        loop.runUntil([] { return false; }, 0);
        (void)window->snapshot(1).pngData();
    }
    screen.resize(390, 844);
    loop.runUntil([] { return false; }, 0.1);
    std::cout << "Survived absurd sizes: back at " << screen.frame().pixelWidth() << "x" << screen.frame().pixelHeight()
              << "\n";

    screen.setShown(false);
    const bool background = ui::Application::shared().applicationState() == ui::Application::State::background;
    screen.setShown(true);
    std::cout << "In the background while minimised: " << (background ? "yes" : "no") << "\n";
    return 0;
}
