// Records a changing 390 x 844 window at scale 3 (1170 x 2532 pixels) with the view recorder for 5 s of
// wall time, with the display link at 60 refreshes per second, and reports the frames per second that
// reached the movie beside real time (every refresh). Frames the recorder cannot keep up with are dropped,
// so the rate is what a recording of this screen would show.
#include <chrono>
#include <cstdio>
#include <string>

#include <velk/base/FileManager.hpp>
#include <velk/base/RunLoop.hpp>
#include <velk/capture/VideoRecorder.hpp>
#include <velk/gfx/Font.hpp>
#include <velk/ui/Label.hpp>
#include <velk/ui/Screen.hpp>
#include <velk/ui/Window.hpp>
#include "support/BenchTable.hpp"

using namespace velk;

namespace {

constexpr double kWidth = 390;
constexpr double kHeight = 844;
constexpr double kScale = 3;
constexpr double kRefreshRate = 60;
constexpr double kSeconds = 5;

}  // namespace

int main() {
    ui::Screen::main().setSize({kWidth, kHeight});
    ui::Screen::main().setScale(kScale);
    auto window = std::make_shared<ui::Window>(gfx::Rect{0, 0, kWidth, kHeight});
    window->setBackgroundColor(gfx::Color::rgba(0.96, 0.96, 0.97));
    for (int row = 0; row < 12; ++row) {
        auto label = std::make_shared<ui::Label>(gfx::Rect{16, 100 + row * 56.0, kWidth - 32, 44});
        label->setText("Report #" + std::to_string(1000 + row) + " - the list scrolls while it records");
        label->setFont(gfx::Font::systemFont(15));
        label->setBackgroundColor(gfx::Color::whiteColor());
        window->addSubview(label);
    }
    auto mover = std::make_shared<ui::View>(gfx::Rect{0, 780, 64, 40});
    mover->setBackgroundColor(gfx::Color::systemRed());
    mover->layer().cornerRadius = 12;
    window->addSubview(mover);
    window->makeKeyAndVisible();

    const std::string path = base::FileManager::defaultManager().temporaryDirectory() + "/velk-bench-view-recording.mp4";
    base::FileManager::defaultManager().removeItem(path);
    auto recorder = std::make_shared<VideoRecorder>();
    recorder->framesPerSecond = kRefreshRate;
    recorder->outputVideoPath = path;
    recorder->customSetUp();

    auto& loop = base::RunLoop::main();
    base::Error error;
    if (!recorder->startRecording(&error)) {
        std::printf("view recorder: could not start: %s\n", error.description.c_str());
        return 1;
    }
    const auto start = std::chrono::steady_clock::now();
    const auto elapsed = [&] { return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(); };
    // The window changes on every turn of the loop, as an animating screen does.
    while (elapsed() < kSeconds) {
        mover->setFrame({(kWidth - 64) * (elapsed() / kSeconds), 780, 64, 40});
        loop.runOnce(1 / kRefreshRate);
    }
    const double seconds = elapsed();
    const std::size_t frames = recorder->appendedFrameCount();
    bool done = false;
    std::optional<base::Error> outcome;
    recorder->stopRecording([&](std::optional<base::Error> result) {
        outcome = std::move(result);
        done = true;
    });
    loop.runUntil([&] { return done; }, 60);
    base::FileManager::defaultManager().removeItem(path);
    if (outcome) {
        std::printf("view recorder: the movie failed: %s\n", outcome->description.c_str());
        return 1;
    }
    const double rate = frames / seconds;
    std::printf("view recorder %gx%g at scale %g (%dx%d pixels): %.1f frames/s over %.1f s; real time %.0f frames/s "
                "(%.2f x)\n",
                kWidth, kHeight, kScale, int(kWidth * kScale), int(kHeight * kScale), rate, seconds, kRefreshRate,
                rate / kRefreshRate);
    char ours[32], peer[32];
    std::snprintf(ours, sizeof ours, "%.1f fps", rate);
    std::snprintf(peer, sizeof peer, "%.0f fps", kRefreshRate);
    bench::BenchTable::add({"view recorder 1170x2532, frames kept", ours, peer, rate / kRefreshRate, "", false});
    return 0;
}
