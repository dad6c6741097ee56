// velk-bench-startup: a host's start-up of the agent, from the start-up call (updateAgentDetail) until the floating
// button is drawn in the window, in a fresh process linked with the shared library as a host links it, against a
// local server that answers the configuration request at once.
//
// "start-up to button": the main thread's busy time during start-up (its processor time in the start-up call, each
// turn of the run loop and each redraw the window asks for; not the time it sleeps waiting for the reply) against
// the configuration request's own time in the same process, from the agent's console line naming the request as
// it goes out to the one showing its reply read. Goal <= 2: start-up costs the host little more than the wait it
// cannot avoid.
//
// "configuration request": the agent's request (velk-request-agent, from its console line naming the request to
// the reply parsed on the completions' thread) against a plain libcurl program of the agent's shape making the same
// request: it hands the request to a network thread of its own that sleeps until then, makes it there and hands the
// reply to a waiting thread, which parses it with the same JSON library (velk-request-peer, from the request handed
// over to the reply parsed on the receiving thread). Both processes have drawn the host's first frame between
// setting up their network thread and the request, as a host's window comes up before it starts the agent.
// Goal <= 1.2. curl's own `time_total` for the request, which
// leaves out the handle's set-up, the parse and the hand-over, is a row for reference. A row without a goal sets
// the host's whole process (loading the library included) beside curl's. Every ratio is the median of per-round
// ratios, each round running both sides back to back in alternating order, so both see the same machine. A
// half-millisecond exchange on a busy machine varies by more than the difference worth seeing, so the request's
// pairs go on past the rounds, alone, until the 95 % interval of their ratio, taken over batches of pairs
// (BenchTable::settled), lies wholly on one side of the goal, or they reach their most.
//
// First frames, cold: in a fresh process the host starts the agent, lets the button sit a moment as a user would,
// then taps it and, once the chooser is up, taps a card (each kind in turn over the runs). The figure is the main
// thread's processor time from the tap to the end of the first frame drawn after it; for the form, also the worst
// frame of its whole slide (each later frame from the start of the run loop's turn that drew it). Goal: one frame,
// 16 ms.
//
// Run without arguments. `--host URL` is the host's side: it starts the agent against URL, waits for the button
// and prints "<busy seconds> <request seconds>". `--taps URL CARD` starts it likewise, then taps the button and
// the card and prints "<chooser seconds> <form seconds> <form slide's worst frame seconds>".
#include <time.h>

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
#include <velk/screens/FeedbackFormViewController.hpp>
#include <velk/ui/Event.hpp>
#include <velk/ui/Touch.hpp>
#include "support/BenchTable.hpp"
#include "support/ThreadTime.hpp"
#include "support/DiscardServer.hpp"
#include "support/FindView.hpp"
#include "support/ProcessRun.hpp"

using namespace velk;
using bench::threadSeconds;
using bench::BenchTable;
using bench::findIdentified;
using bench::ProcessRun;

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr int kRounds = 41;
constexpr int kMostRequestPairs = 241;
constexpr int kTapRounds = 21;
constexpr double kBusyGoal = 2;
constexpr double kRequestGoal = 1.2;
constexpr double kMainThreadGoal = 0.008;  // half a frame
constexpr double kFirstFrameGoal = 0.016;  // one frame
// How long the user looks at a screen before tapping on it.
constexpr double kUserPause = 0.5;
// The chooser's cards, by their accessibility identifiers, and the kinds they open.
constexpr const char* kCards[][2] = {
    {"velk.chooser.feedback", "feedback"}, {"velk.chooser.bugs", "bug report"}, {"velk.chooser.feature", "feature request"}};
// The request the agent makes for these identifiers (see the host's call below).
constexpr const char* kConfigPath = "/feedback/api/config?version=1.0&orgId=org&prodId=product&lang=en";
constexpr const char* kApiKey = "bench-key";


// A host's own event loop, as examples/host-package has it, that adds up the processor time the main thread spends
// working (a busy machine's other programs taking its processor meanwhile are not the agent's cost).
class BusyLoop {
public:
    BusyLoop() {
        base::RunLoop::main().setWakeUpHandler([this] {
            std::lock_guard lock(mutex_);
            woken_ = true;
            wake_.notify_one();
        });
    }
    ~BusyLoop() { base::RunLoop::main().setWakeUpHandler({}); }

    // Runs `work` on this thread, counting its time as busy (once, when called inside other work: a redraw is
    // asked for from within a turn).
    void busy(const std::function<void()>& work) {
        if (inside_) {
            work();
            return;
        }
        inside_ = true;
        turnStart_ = threadSeconds();
        work();
        busySeconds_ += threadSeconds() - turnStart_;
        inside_ = false;
    }

    bool runUntil(const std::function<bool()>& condition, double seconds) {
        auto& agentLoop = base::RunLoop::main();
        const auto end = Clock::now() + std::chrono::duration<double>(seconds);
        while (!condition()) {
            const double remaining = std::chrono::duration<double>(end - Clock::now()).count();
            if (remaining <= 0) return false;
            {
                std::unique_lock lock(mutex_);
                const double sleep = std::min(remaining, agentLoop.timeUntilNextWork().value_or(remaining));
                wake_.wait_for(lock, std::chrono::duration<double>(sleep), [this] { return woken_; });
                woken_ = false;
            }
            busy([&] { agentLoop.runOnce(); });
        }
        return true;
    }

    double busySeconds() const { return busySeconds_; }
    // The main thread's processor time when the current turn (or the last one) began.
    double turnStart() const { return turnStart_; }
    void resetBusy() { busySeconds_ = 0; }

private:
    std::mutex mutex_;
    std::condition_variable wake_;
    bool woken_ = false;
    bool inside_ = false;
    double busySeconds_ = 0;
    double turnStart_ = 0;
};

// When the agent's console said that the request went out and that its reply was read (from any thread).
class RequestTimes {
public:
    void heard(std::string_view line) {
        const auto now = Clock::now();
        std::lock_guard lock(mutex_);
        if (line.find(kConfigPath) != std::string_view::npos) sent_ = now;
        if (line.starts_with("DetailDictionary")) read_ = now;
    }
    std::optional<double> seconds() const {
        std::lock_guard lock(mutex_);
        if (!sent_ || !read_ || *read_ < *sent_) return std::nullopt;
        return std::chrono::duration<double>(*read_ - *sent_).count();
    }

private:
    mutable std::mutex mutex_;
    std::optional<Clock::time_point> sent_;
    std::optional<Clock::time_point> read_;
};

// The host's side. Without a card: prints "<busy seconds> <request seconds>" once the button is drawn. With one:
// goes on to tap the button, then the card, and prints the main thread's processor time from each tap to the end
// of the first frame drawn after it.
int runHost(const std::string& endpoint, const char* card) {
    RequestTimes request;
    base::console().setHandler([&request](base::Console::Level, std::string_view line) { request.heard(line); });
    BusyLoop loop;
    auto window = std::make_shared<ui::Window>(gfx::Rect{0, 0, 390, 844});
    window->setRootViewController(std::make_shared<ui::ViewController>());
    window->makeKeyAndVisible();
    bool drawnWithButton = false;
    int frames = 0;
    double frameEnd = 0;  // the drawing thread's processor time at the end of the last frame
    double worstFrame = 0;  // the longest turn that drew a frame since it was last reset
    const auto redraw = base::NotificationCenter::defaultCenter().addObserver(
        ui::Window::kNeedsDisplayNotification,
        [&](const base::Notification&) {
            loop.busy([&] {
                const bool hasButton = window->viewWithTag(VelkAgentManager::kButtonTag) != nullptr;
                const gfx::Image picture = window->snapshot();
                drawnWithButton = drawnWithButton || (hasButton && picture.pixelWidth() > 0);
                ++frames;
                frameEnd = threadSeconds();
                worstFrame = std::max(worstFrame, frameEnd - loop.turnStart());
            });
        },
        window);

    // The host's screen is up before it starts the agent.
    base::RunLoop::main().runOnce();
    loop.resetBusy();

    std::optional<bool> started;
    loop.busy([&] {
        Manager().updateAgentDetail(window, false, true, "org", "product", "1.0", endpoint, kApiKey, "Inter", "en",
                                    [&started](bool ok) { started = ok; });
    });
    if (!loop.runUntil([&] { return drawnWithButton && started.has_value(); }, 30) || !*started) return 1;
    const std::optional<double> requestSeconds = request.seconds();
    if (!requestSeconds) return 1;
    if (!card) {
        base::console().setHandler({});
        std::printf("%.6f %.6f\n", loop.busySeconds(), *requestSeconds);
        return 0;
    }

    // The agent's lines would mix with the figures.
    base::console().setHandler([](base::Console::Level, std::string_view) {});
    // A touch down and up at the view's centre, as the host delivers a click; the time up to the next frame.
    const auto tap = [&](const std::string& identifier) -> std::optional<double> {
        loop.runUntil([] { return false; }, kUserPause);
        const auto target = findIdentified(window, identifier);
        if (!target) {
            std::fprintf(stderr, "velk-bench-startup: no view \"%s\" to tap\n", identifier.c_str());
            return std::nullopt;
        }
        const gfx::Rect bounds = target->bounds();
        const gfx::Point at = target->convertToWindow({bounds.midX(), bounds.midY()});
        std::optional<double> start;
        int framesBefore = 0;
        base::RunLoop::main().async([&] {
            start = threadSeconds();
            framesBefore = frames;
            const double now = base::RunLoop::main().clock().now();
            const auto touch = std::make_shared<ui::Touch>(at, ui::TouchPhase::began, now);
            window->sendEvent(ui::Event(touch));
            touch->update(at, ui::TouchPhase::ended, now);
            window->sendEvent(ui::Event(touch));
        });
        if (!loop.runUntil([&] { return start && frames > framesBefore; }, 10)) {
            std::fprintf(stderr, "velk-bench-startup: no frame after tapping \"%s\"\n", identifier.c_str());
            return std::nullopt;
        }
        worstFrame = 0;
        return frameEnd - *start;
    };
    const std::optional<double> chooser = tap("velk.floatingButton.button");
    if (!chooser || !findIdentified(window, "velk.chooser")) {
        std::fprintf(stderr, "velk-bench-startup: the button opened no chooser\n");
        return 1;
    }
    const std::optional<double> form = tap(card);
    if (!form || !findIdentified(window, "velk.form")) {
        std::fprintf(stderr, "velk-bench-startup: the card \"%s\" opened no form\n", card);
        return 1;
    }
    // The rest of the slide, and a little more for its last frame.
    loop.runUntil([] { return false; }, FeedbackFormViewController::kSlideDuration + 0.1);
    std::printf("%.6f %.6f %.6f\n", *chooser, *form, std::max(*form, worstFrame));
    return 0;
}

std::optional<std::string> readFile(const fs::path& path) {
    std::ifstream in(path);
    if (!in) return std::nullopt;
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// One host's start-up: the main thread's busy time and the request's own time in the same process, and the
// whole process's time.
struct Startup {
    double busy = 0;
    double request = 0;
    double process = 0;
};

std::optional<Startup> runHostProcess(const std::string& self, const std::string& url) {
    const ProcessRun run = ProcessRun::run({self, "--host", url});
    Startup startup;
    if (run.exitCode != 0 || std::sscanf(run.output.c_str(), "%lf %lf", &startup.busy, &startup.request) != 2) {
        return std::nullopt;
    }
    startup.process = run.wallSeconds;
    return startup;
}

// A program that prints its figure in seconds on its only line.
std::optional<double> runTimed(const std::vector<std::string>& command) {
    const ProcessRun run = ProcessRun::run(command);
    double seconds = 0;
    if (run.exitCode != 0 || std::sscanf(run.output.c_str(), "%lf", &seconds) != 1) return std::nullopt;
    return seconds;
}

struct CurlRun {
    double exchange = 0;  // its own `time_total`
    double process = 0;
};

std::optional<CurlRun> runCurl(const std::string& url) {
    const ProcessRun run = ProcessRun::run({"curl", "-sS", "-o", "/dev/null", "-w", "%{http_code} %{time_total}",
                                            "-H", "Content-Type: application/json", "-H",
                                            std::string("X-API-Key: ") + kApiKey, url + kConfigPath});
    int status = 0;
    CurlRun curl;
    if (run.exitCode != 0 || std::sscanf(run.output.c_str(), "%d %lf", &status, &curl.exchange) != 2 || status != 200) {
        return std::nullopt;
    }
    curl.process = run.wallSeconds;
    return curl;
}

struct FirstFrames {
    double chooser = 0;
    double form = 0;
    double formSlide = 0;  // the worst frame of the form's slide
};

std::optional<FirstFrames> runTaps(const std::string& self, const std::string& url, const char* card) {
    const ProcessRun run = ProcessRun::run({self, "--taps", url, card});
    FirstFrames frames;
    if (run.exitCode != 0 ||
        std::sscanf(run.output.c_str(), "%lf %lf %lf", &frames.chooser, &frames.form, &frames.formSlide) != 3) {
        std::fprintf(stderr, "velk-bench-startup: exit %d, output \"%s\"\n", run.exitCode, run.output.c_str());
        return std::nullopt;
    }
    return frames;
}

// A row whose peer is a goal in seconds.
void addGoalRow(const char* what, double ours, double goal) {
    char text[32];
    std::snprintf(text, sizeof text, "ours <= %.0f ms", goal * 1000);
    BenchTable::add({what, BenchTable::seconds(ours), BenchTable::seconds(goal), ours / goal, text, ours <= goal});
}

// A row of two medians and the median of their per-round ratios.
void addRatioRow(const std::string& what, const std::vector<double>& ours, const std::vector<double>& peer,
                 const std::vector<double>& ratios, const std::string& peerName, double goal) {
    const double ratio = BenchTable::median(ratios);
    char text[32];
    std::snprintf(text, sizeof text, "ratio <= %g", goal);
    BenchTable::add({what, BenchTable::seconds(BenchTable::median(ours)),
                     BenchTable::seconds(BenchTable::median(peer)) + peerName, ratio, goal > 0 ? text : "",
                     ratio <= goal});
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 3 && std::string(argv[1]) == "--host") return runHost(argv[2], nullptr);
    if (argc == 4 && std::string(argv[1]) == "--taps") return runHost(argv[2], argv[3]);
    const auto configuration = readFile(VELK_BENCH_CONFIGURATION);
    if (!configuration) {
        std::fprintf(stderr, "velk-bench-startup: cannot read %s\n", VELK_BENCH_CONFIGURATION);
        return 1;
    }
    bench::DiscardServer server(*configuration);
    if (server.baseURL().empty()) {
        std::fprintf(stderr, "velk-bench-startup: the local server did not start\n");
        return 1;
    }
    const std::string self = fs::canonical("/proc/self/exe").string();
    const std::string url = server.baseURL();
    std::vector<double> busy, hostRequest, busyRatios, process, curlProcess, processRatios;
    std::vector<double> request, peer, requestRatios, curlExchange, curlRatios;
    // Each pair's two sides back to back, the order turned round every other round.
    const auto inTurn = [](int round, const std::function<void()>& first, const std::function<void()>& second) {
        (round % 2 == 0 ? first : second)();
        (round % 2 == 0 ? second : first)();
    };
    // One pair of configuration requests; false, after a line, when a side failed.
    const auto requestPair = [&](int round) {
        std::optional<double> ours, theirs;
        inTurn(round, [&] { ours = runTimed({VELK_REQUEST_AGENT, url, kApiKey}); },
               [&] { theirs = runTimed({VELK_REQUEST_PEER, "config", url + kConfigPath, kApiKey}); });
        if (!ours || !theirs) {
            std::fprintf(stderr, "velk-bench-startup: a %s run failed\n",
                         !ours ? "velk-request-agent" : "velk-request-peer");
            return false;
        }
        request.push_back(*ours);
        peer.push_back(*theirs);
        requestRatios.push_back(*ours / *theirs);
        return true;
    };
    for (int round = 0; round < kRounds; ++round) {
        std::optional<Startup> host;
        std::optional<CurlRun> curl;
        inTurn(round, [&] { host = runHostProcess(self, url); }, [&] { curl = runCurl(url); });
        if (!host || !curl) {
            std::fprintf(stderr, "velk-bench-startup: a %s run failed\n", !host ? "host" : "curl");
            return 1;
        }
        if (!requestPair(round)) return 1;
        busy.push_back(host->busy);
        hostRequest.push_back(host->request);
        busyRatios.push_back(host->busy / host->request);
        process.push_back(host->process);
        curlProcess.push_back(curl->process);
        processRatios.push_back(host->process / curl->process);
        curlExchange.push_back(curl->exchange);
        curlRatios.push_back(request.back() / curl->exchange);
    }
    for (int round = kRounds; round < kMostRequestPairs && !BenchTable::settled(requestRatios, kRequestGoal); ++round) {
        if (!requestPair(round)) return 1;
    }
    std::printf("Start-up against a local server, medians of %d rounds of interleaved runs; configuration request: %zu "
                "pairs\n", kRounds, requestRatios.size());
    addRatioRow("start-up to button", busy, hostRequest, busyRatios, " request", kBusyGoal);
    addRatioRow("configuration request", request, peer, requestRatios, " libcurl", kRequestGoal);
    addRatioRow("configuration request, curl time_total", request, curlExchange, curlRatios, " curl", 0);
    addGoalRow("start-up, main thread", BenchTable::median(busy), kMainThreadGoal);
    addRatioRow("start-up to button, whole process", process, curlProcess, processRatios, " curl", 0);

    std::printf("First frames after a tap, in a fresh process: main thread processor time, medians of %d runs\n",
                kTapRounds);
    std::vector<double> chooser;
    std::vector<std::vector<double>> forms(std::size(kCards)), slides(std::size(kCards));
    for (int round = 0; round < kTapRounds; ++round) {
        const std::size_t card = static_cast<std::size_t>(round) % std::size(kCards);
        const std::optional<FirstFrames> frames = runTaps(self, url, kCards[card][0]);
        if (!frames) {
            std::fprintf(stderr, "velk-bench-startup: a run tapping %s failed\n", kCards[card][0]);
            return 1;
        }
        chooser.push_back(frames->chooser);
        forms[card].push_back(frames->form);
        slides[card].push_back(frames->formSlide);
    }
    double slowestForm = 0, slowestSlide = 0;
    for (std::size_t card = 0; card < std::size(kCards); ++card) {
        std::printf("  the %s form: first frame %s, worst frame of the slide %s\n", kCards[card][1],
                    BenchTable::seconds(BenchTable::median(forms[card])).c_str(),
                    BenchTable::seconds(BenchTable::median(slides[card])).c_str());
        slowestForm = std::max(slowestForm, BenchTable::median(forms[card]));
        slowestSlide = std::max(slowestSlide, BenchTable::median(slides[card]));
    }
    addGoalRow("chooser first frame, cold", BenchTable::median(chooser), kFirstFrameGoal);
    addGoalRow("form first frame, cold", slowestForm, kFirstFrameGoal);
    addGoalRow("form slide, worst frame, cold", slowestSlide, kFirstFrameGoal);
    return 0;
}
