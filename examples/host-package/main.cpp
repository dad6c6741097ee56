// velk-host ENDPOINT [API_KEY]: a host with its own event loop starts the installed agent in its window, redraws
// when the agent's window asks, taps the floating button and reports what happened.
#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <iostream>
#include <mutex>
#include <optional>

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
        const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (!condition()) {
            if (std::chrono::steady_clock::now() >= end) return false;
            {
                std::unique_lock lock(mutex_);
                const auto sleep = std::chrono::duration<double>(base::RunLoop::main().timeUntilNextWork().value_or(seconds));
                wake_.wait_until(lock, std::min(end, std::chrono::steady_clock::now() +
                                                         std::chrono::duration_cast<std::chrono::steady_clock::duration>(sleep)),
                                 [this] { return woken_; });
                woken_ = false;
            }
            base::RunLoop::main().runOnce();
        }
        return true;
    }

private:
    std::mutex mutex_;
    std::condition_variable wake_;
    bool woken_ = false;
};

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2 && argc != 3) {
        std::cerr << "usage: " << argv[0] << " ENDPOINT [API_KEY]\n";
        return 2;
    }
    std::cout << "Framework resources: " << gfx::Bundle::framework().path() << "\n";
    std::cout << "Application id: " << base::ProcessInfo::shared().applicationId() << "\n";

    HostLoop loop;
    auto window = std::make_shared<ui::Window>(gfx::Rect{0, 0, 390, 844});
    window->setRootViewController(std::make_shared<ui::ViewController>());
    window->makeKeyAndVisible();
    host::ui::Window screen(window);

    std::optional<bool> started;
    Manager().updateAgentDetail(window, false, true, "org", "product", "1.0", argv[1], argc == 3 ? argv[2] : "",
                                "Inter", "en", [&started](bool ok) { started = ok; });
    if (!loop.runUntil([&] { return started.has_value(); }, 60)) {
        std::cerr << "No start-up completion\n";
        return 1;
    }
    std::cout << "Start-up completion: " << (*started ? "true" : "false") << "\n";
    if (!*started) return 0;

    auto button = window->viewWithTag(VelkAgentManager::kButtonTag);
    if (!button) {
        std::cerr << "No floating button in the window\n";
        return 1;
    }
    const int framesBeforeTap = screen.frames();
    const std::size_t viewsBeforeTap = window->subviews().size();
    screen.tap(button->convertToWindow({button->bounds().midX(), button->bounds().midY()}));
    if (!loop.runUntil([&] { return window->subviews().size() > viewsBeforeTap; }, 10)) {
        std::cerr << "The floating button's tap opened nothing\n";
        return 1;
    }
    std::cout << "The floating button's tap opened a screen\n";
    std::cout << "Redrawn on request: " << (framesBeforeTap > 0 && screen.frames() > framesBeforeTap ? "yes" : "no")
              << " (" << screen.frames() << " frames of " << screen.frame().pixelWidth() << "x"
              << screen.frame().pixelHeight() << ")\n";
    return 0;
}
