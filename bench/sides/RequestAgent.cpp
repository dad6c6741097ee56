// velk-request-agent URL API_KEY: the agent's configuration request in a fresh process, made as the start-up call
// makes it once the host's window is up. Timed from the agent's console line naming the request (on the main
// thread) to the reply parsed on the completions' thread, before the agent writes any line about it: the same
// point as velk-request-peer's. Prints the seconds.
#include <chrono>
#include <cstdio>
#include <mutex>
#include <optional>
#include <string>

#include <velk/agent/AppManager.hpp>
#include <velk/base/Console.hpp>
#include <velk/base/NotificationCenter.hpp>
#include <velk/base/RunLoop.hpp>
#include <velk/net/URLSession.hpp>
#include <velk/ui/ViewController.hpp>
#include <velk/ui/Window.hpp>

using namespace velk;

namespace {

using Clock = std::chrono::steady_clock;

constexpr const char* kConfigPath = "/feedback/api/config?";

class Exchange {
public:
    void heard(std::string_view line) {
        const auto now = Clock::now();
        std::lock_guard lock(mutex_);
        if (!sent_ && line.find(kConfigPath) != std::string_view::npos) sent_ = now;
    }
    void answered(bool success, Clock::time_point at) {
        std::lock_guard lock(mutex_);
        answered_ = at;
        success_ = success;
    }
    bool isAnswered() {
        std::lock_guard lock(mutex_);
        return answered_.has_value();
    }
    std::optional<double> seconds() {
        std::lock_guard lock(mutex_);
        if (!answered_ || !success_ || !sent_ || *answered_ < *sent_) return std::nullopt;
        return std::chrono::duration<double>(*answered_ - *sent_).count();
    }

private:
    std::mutex mutex_;
    std::optional<Clock::time_point> sent_, answered_;
    bool success_ = false;
};

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: velk-request-agent URL API_KEY\n");
        return 2;
    }
    Exchange exchange;
    base::console().setHandler([&exchange](base::Console::Level, std::string_view line) { exchange.heard(line); });
    // The host's screen is up, drawn, before it starts the agent, as in velk-bench-startup's host.
    auto window = std::make_shared<ui::Window>(gfx::Rect{0, 0, 390, 844});
    const auto redraw = base::NotificationCenter::defaultCenter().addObserver(
        ui::Window::kNeedsDisplayNotification, [&window](const base::Notification&) { window->snapshot(); }, window);
    window->setRootViewController(std::make_shared<ui::ViewController>());
    window->makeKeyAndVisible();
    base::RunLoop::main().runOnce();
    // The agent's objects are made as the host makes them (Manager() before the start-up call), then what the
    // start-up call does first, then its request.
    AppManager& app = AppManager::shared();
    net::URLSession::shared().expectTask();
    app.fetchGetAgentInfo(std::string(argv[1]) + kConfigPath, "org", "product", argv[2], "1.0", "en",
                          [&exchange](bool success, base::Value) {
                              const auto at = Clock::now();
                              base::RunLoop::main().async([&exchange, success, at] { exchange.answered(success, at); });
                          });
    // The host's loop turns meanwhile, as it does while the agent starts.
    base::RunLoop::main().runUntil([&exchange] { return exchange.isAnswered(); }, 30);
    const std::optional<double> seconds = exchange.seconds();
    base::console().setHandler({});
    if (!seconds) return 1;
    std::printf("%.6f\n", *seconds);
    return 0;
}
