// velk-bench-memory: what the agent's screens cost a host's process in memory, and what a huge window costs.
//
// The path users run, in a fresh process each time, linked with the shared library as a host links it: the host
// starts the agent against a local server and draws its window whenever asked (a snapshot at the screen's scale).
// Once the button has sat a moment, the user opens the chooser, taps the bug card (the form opens with the window's
// screenshot), closes the form and then the chooser; then does it all again. The process's resident size is read
// before the first opening (the baseline: the host's window up and drawn, holding its last frame, the agent's button
// shown, steady; the library then keeps one frame's bitmap for the next frame, as it does once the screens have
// closed), at its peak while the screens are open, and a moment after each closing. Goals: after
// closing the process holds at most 16 MiB more than before opening, and a second opening and closing adds nothing
// (within 2 MiB). Medians of runs.
//
// A huge window: the same host with its window at the largest size it can have (Window::kMaxSide points square,
// at the default scale 3), in a fresh process. The main thread's processor time of a snapshot, of its PNG and of
// the longest turn of the run loop while the chooser and the bug form open (their frames and the form's screenshot
// included), and the resident size the process gains from just before the snapshot to its peak. Goals: no call
// holds the main thread more than 1 s or adds more than 300 MB. The worst of the runs.
//
// Run without arguments. `--path URL` and `--huge URL` are the host's sides; each prints its figures on one line.
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <mutex>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include <velk/agent/VelkAgent.hpp>
#include <velk/base/Console.hpp>
#include <velk/gfx/Image.hpp>
#include <velk/ui/Event.hpp>
#include <velk/ui/Touch.hpp>
#include "support/BenchTable.hpp"
#include "support/DiscardServer.hpp"
#include "support/FindView.hpp"
#include "support/ProcessRun.hpp"
#include "support/ThreadTime.hpp"

using namespace velk;
using bench::BenchTable;
using bench::findIdentified;
using bench::ProcessRun;
using bench::secondsOf;

namespace {

namespace fs = std::filesystem;

constexpr int kPathRuns = 5;
constexpr int kHugeRuns = 3;
constexpr double kKeptGoal = 16;        // MiB
constexpr double kSecondOpenGoal = 2;   // MiB
constexpr double kCallGoal = 1;         // seconds
constexpr double kAddedGoal = 300e6 / (1 << 20);  // 300 MB in MiB
// How long the user looks at a screen before tapping on it, and how long after closing the memory is read.
constexpr double kUserPause = 0.5;
constexpr double kSettle = 1.5;

double residentMiB() {
    std::ifstream statm("/proc/self/statm");
    long pages = 0, resident = 0;
    statm >> pages >> resident;
    return static_cast<double>(resident) * static_cast<double>(::sysconf(_SC_PAGESIZE)) / (1 << 20);
}

// The kernel's record of the largest resident size, started again from the present size.
void resetPeak() { std::ofstream("/proc/self/clear_refs") << "5"; }

double peakMiB() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmHWM:", 0) == 0) return std::stod(line.substr(6)) / 1024;
    }
    return 0;
}

// A host's own event loop, as examples/host-package has it, drawing its window whenever the window asks; it notes
// the main thread's longest turn.
class Host {
public:
    explicit Host(gfx::Size size) : window(std::make_shared<ui::Window>(gfx::Rect{0, 0, size.width, size.height})) {
        base::RunLoop::main().setWakeUpHandler([this] {
            std::lock_guard lock(mutex_);
            woken_ = true;
            wake_.notify_one();
        });
        window->setRootViewController(std::make_shared<ui::ViewController>());
        window->makeKeyAndVisible();
    }
    ~Host() { base::RunLoop::main().setWakeUpHandler({}); }

    bool runUntil(const std::function<bool()>& condition, double seconds) {
        auto& loop = base::RunLoop::main();
        const double end = loop.clock().now() + seconds;
        while (!condition()) {
            const double remaining = end - loop.clock().now();
            if (remaining <= 0) return false;
            {
                std::unique_lock lock(mutex_);
                const double sleep = std::min(remaining, loop.timeUntilNextWork().value_or(remaining));
                wake_.wait_for(lock, std::chrono::duration<double>(sleep), [this] { return woken_; });
                woken_ = false;
            }
            longestTurn = std::max(longestTurn, secondsOf([&] { loop.runOnce(); }));
        }
        return true;
    }
    void pause(double seconds) { runUntil([] { return false; }, seconds); }

    bool start(const std::string& endpoint) {
        std::optional<bool> started;
        Manager().updateAgentDetail(window, false, true, "org", "product", "1.0", endpoint, "bench-key", "Inter", "en",
                                    [&started](bool ok) { started = ok; });
        return runUntil([&] { return started.has_value() && window->viewWithTag(VelkAgentManager::kButtonTag); }, 30) &&
               *started;
    }

    // A touch down and up at the view's centre, as the host delivers a click, in a turn of its own; false when
    // there is no such view.
    bool tap(const std::string& identifier) {
        const auto target = findIdentified(window, identifier);
        if (!target) {
            std::fprintf(stderr, "velk-bench-memory: no view \"%s\" to tap\n", identifier.c_str());
            return false;
        }
        const gfx::Rect bounds = target->bounds();
        const gfx::Point at = target->convertToWindow({bounds.midX(), bounds.midY()});
        bool tapped = false;
        base::RunLoop::main().async([&] {
            const double now = base::RunLoop::main().clock().now();
            const auto touch = std::make_shared<ui::Touch>(at, ui::TouchPhase::began, now);
            window->sendEvent(ui::Event(touch));
            touch->update(at, ui::TouchPhase::ended, now);
            window->sendEvent(ui::Event(touch));
            tapped = true;
        });
        return runUntil([&] { return tapped; }, 10);
    }

    // The chooser, then the bug form over it with the window's screenshot, each left to settle.
    bool openBugForm() {
        if (!tap("velk.floatingButton.button")) return false;
        pause(kUserPause);
        if (!tap("velk.chooser.bugs")) return false;
        runUntil([&] { return !window->isAnimating(); }, 10);
        pause(kSettle);  // the screenshot written and its tile shown
        return findIdentified(window, "velk.form") != nullptr;
    }
    bool closeBoth() {
        if (!tap("velk.form.close")) return false;
        pause(kUserPause);
        if (!tap("velk.chooser.close")) return false;
        pause(kSettle);
        return !findIdentified(window, "velk.chooser");
    }

    std::shared_ptr<ui::Window> window;
    double longestTurn = 0;

private:
    std::mutex mutex_;
    std::condition_variable wake_;
    bool woken_ = false;
    std::shared_ptr<base::NotificationCenter::Token> redraw_ = base::NotificationCenter::defaultCenter().addObserver(
        ui::Window::kNeedsDisplayNotification, [this](const base::Notification&) { frame_ = window->snapshot(); },
        nullptr);
    gfx::Image frame_;
};

// Prints "<before> <peak> <after> <second peak> <after second> <kept by the library before>" in MiB.
int runPath(const std::string& endpoint) {
    base::console().setHandler([](base::Console::Level, std::string_view) {});
    Host host({390, 844});
    if (!host.start(endpoint)) return 1;
    host.pause(2 * kSettle);  // the button sits a moment, as the host's screen would
    const double before = residentMiB();
    const double keptBefore = static_cast<double>(gfx::Image::keptBytes()) / (1 << 20);
    double figures[4] = {};
    for (int round = 0; round < 2; ++round) {
        resetPeak();
        if (!host.openBugForm() || !host.closeBoth()) return 1;
        figures[2 * round] = peakMiB();
        figures[2 * round + 1] = residentMiB();
    }
    std::printf("%.3f %.3f %.3f %.3f %.3f %.3f\n", before, figures[0], figures[1], figures[2], figures[3], keptBefore);
    return 0;
}

// Prints "<snapshot s> <PNG s> <longest turn s> <peak added MiB>".
int runHuge(const std::string& endpoint) {
    base::console().setHandler([](base::Console::Level, std::string_view) {});
    Host host({390, 844});
    if (!host.start(endpoint)) return 1;
    host.window->resize({ui::Window::kMaxSide, ui::Window::kMaxSide});
    host.pause(kSettle);
    const double before = residentMiB();
    resetPeak();
    const double snapshot = secondsOf([&] { host.window->snapshot(); });
    const double png = secondsOf([&] { (void)host.window->snapshot().pngData(); });
    host.longestTurn = 0;
    if (!host.openBugForm() || !host.closeBoth()) return 1;
    std::printf("%.6f %.6f %.6f %.3f\n", snapshot, png, host.longestTurn, peakMiB() - before);
    return 0;
}

std::optional<std::vector<double>> figuresOf(const std::vector<std::string>& arguments, std::size_t count) {
    const ProcessRun run = ProcessRun::run(arguments);
    std::istringstream in(run.output);
    std::vector<double> figures(count);
    for (double& figure : figures) in >> figure;
    if (run.exitCode != 0 || !in) {
        std::fprintf(stderr, "velk-bench-memory: %s exited %d, output \"%s\"\n", arguments[1].c_str(), run.exitCode,
                     run.output.c_str());
        return std::nullopt;
    }
    return figures;
}

void addGoalRow(const std::string& what, double ours, double goal, bool inSeconds) {
    const auto shown = [inSeconds](double value) {
        return inSeconds ? BenchTable::seconds(value) : BenchTable::mebibytes(value);
    };
    BenchTable::add({what, shown(ours), shown(goal), goal > 0 ? ours / goal : 0, "ours <= " + shown(goal), ours <= goal});
}

std::optional<std::string> readFile(const fs::path& path) {
    std::ifstream in(path);
    if (!in) return std::nullopt;
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 3 && std::string(argv[1]) == "--path") return runPath(argv[2]);
    if (argc == 3 && std::string(argv[1]) == "--huge") return runHuge(argv[2]);
    const auto configuration = readFile(VELK_BENCH_CONFIGURATION);
    if (!configuration) {
        std::fprintf(stderr, "velk-bench-memory: cannot read %s\n", VELK_BENCH_CONFIGURATION);
        return 1;
    }
    bench::DiscardServer server(*configuration);
    if (server.baseURL().empty()) {
        std::fprintf(stderr, "velk-bench-memory: the local server did not start\n");
        return 1;
    }
    const std::string self = fs::canonical("/proc/self/exe").string();

    std::vector<double> baseline, keptBefore, peakAdded, kept, secondAdded, secondPeakAdded;
    for (int run = 0; run < kPathRuns; ++run) {
        const auto figures = figuresOf({self, "--path", server.baseURL()}, 6);
        if (!figures) return 1;
        const auto& f = *figures;
        baseline.push_back(f[0]);
        keptBefore.push_back(f[5]);
        peakAdded.push_back(f[1] - f[0]);
        kept.push_back(f[2] - f[0]);
        secondPeakAdded.push_back(f[3] - f[0]);
        secondAdded.push_back(f[4] - f[2]);
    }
    std::printf("A host's process, 390 x 844 at scale 3: chooser and bug form opened and closed twice; resident size "
                "against %.1f MiB before the first opening (window drawn, button shown; %.1f MiB of it a bitmap kept for the "
                "next frame), medians of %d fresh processes\n",
                BenchTable::median(baseline), BenchTable::median(keptBefore), kPathRuns);
    BenchTable::add({"screens open, memory added at peak", BenchTable::mebibytes(BenchTable::median(peakAdded)), "-", 0,
                     "", false});
    addGoalRow("screens closed, memory kept", BenchTable::median(kept), kKeptGoal, false);
    BenchTable::add({"screens open again, memory added at peak", BenchTable::mebibytes(BenchTable::median(secondPeakAdded)),
                     "-", 0, "", false});
    addGoalRow("second open and close, memory added", BenchTable::median(secondAdded), kSecondOpenGoal, false);

    double snapshot = 0, png = 0, turn = 0, added = 0;
    for (int run = 0; run < kHugeRuns; ++run) {
        const auto figures = figuresOf({self, "--huge", server.baseURL()}, 4);
        if (!figures) return 1;
        snapshot = std::max(snapshot, (*figures)[0]);
        png = std::max(png, (*figures)[1]);
        turn = std::max(turn, (*figures)[2]);
        added = std::max(added, (*figures)[3]);
    }
    std::printf("A %.0f x %.0f point window at scale 3: main thread processor time and resident size added, the worst "
                "of %d fresh processes\n",
                ui::Window::kMaxSide, ui::Window::kMaxSide, kHugeRuns);
    addGoalRow("huge window, snapshot", snapshot, kCallGoal, true);
    addGoalRow("huge window, snapshot as PNG", png, kCallGoal, true);
    addGoalRow("huge window, bug form's longest turn", turn, kCallGoal, true);
    addGoalRow("huge window, memory added at peak", added, kAddedGoal, false);
    return 0;
}
