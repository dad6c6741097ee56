// Recording the screen: three seconds of the host's window while a line on it changes, once with the agent's
// screen recorder and its overlay (stopped by its stop control) and sent with a report, once with the view
// recorder into a movie beside the pictures.
#include "../ReportFiller.hpp"
#include "../TourOffer.hpp"
#include "../TourStep.hpp"

#include <cmath>
#include <cstdio>
#include <functional>
#include <optional>
#include <string>

#include <velk/base/FileManager.hpp>
#include <velk/capture/ReplayFileUtil.hpp>
#include <velk/capture/ScreenRecordCoordinator.hpp>
#include <velk/capture/ScreenRecorder.hpp>
#include <velk/capture/VideoRecorder.hpp>
#include <velk/media/MediaProbe.hpp>
#include <velk/media/MovieWriterInput.hpp>
#include <velk/screens/FeedbackFormViewController.hpp>
#include <velk/ui/StackView.hpp>
#include <velk/ui/Button.hpp>
#include <velk/ui/Label.hpp>
#include <velk/ui/Window.hpp>

namespace {

constexpr double kFramesPerSecond = 30;
constexpr int kFrames = 3 * int(kFramesPerSecond);
// A short limit, so the ring has visibly filled by the time the picture is taken.
constexpr double kDemoLimit = 6;
constexpr double kWaitSeconds = 10;
// The form shows the recording a second after the stop, once the overlay has gone.
constexpr double kAttachSeconds = 1.0;
// A stored movie's length may differ from what was recorded by a couple of frames.
constexpr double kLengthTolerance = 0.1;

// A line at the foot of the host's screen that counts the frames: the window changes on every one.
class Ticker {
public:
    explicit Ticker(velk::ui::Window& window)
        : label_(std::make_shared<velk::ui::Label>(
              velk::gfx::Rect{24, window.bounds().height() - 90, window.bounds().width() - 48, 24})) {
        label_->setTextColor(velk::gfx::Color::rgba(0.85, 0.2, 0.2));
        window.addSubview(label_);
    }
    ~Ticker() { label_->removeFromSuperview(); }
    void show(int frame) {
        char text[64];
        std::snprintf(text, sizeof text, "Recording the notes: %.2f s", frame / kFramesPerSecond);
        label_->setText(text);
    }

private:
    std::shared_ptr<velk::ui::Label> label_;
};

// Turns the main loop until the condition holds (up to kWaitSeconds). Frames are appended on the recorders' own
// queues, which do not wake the main loop, so it looks again every few milliseconds.
bool settle(Tour& tour, const std::function<bool()>& condition) {
    constexpr double kLook = 0.005;
    for (int look = 0; look < int(kWaitSeconds / kLook) && !condition(); ++look) tour.waitUntil(condition, kLook);
    return condition();
}

// Plays kFrames refreshes, the ticker changing before each, every frame reaching the movie before the next one
// (a frame the writer had no room for costs one wait, not the rest of the recording).
void playFrames(Tour& tour, Ticker& ticker, const std::function<std::size_t()>& appended,
                const std::function<bool()>& writerHasRoom, const std::function<void(int frame)>& after = {}) {
    // Refreshes fall on whole multiples of the period; from the middle of one, each step crosses exactly one.
    const double now = tour.clock.now();
    const double middle = (std::floor(now * kFramesPerSecond) + 0.5) / kFramesPerSecond;
    tour.driver.advance(middle > now ? middle - now : middle + 1 / kFramesPerSecond - now);
    for (int frame = 1; frame <= kFrames; ++frame) {
        const std::size_t before = appended();
        ticker.show(frame);
        tour.driver.advance(1 / kFramesPerSecond);
        settle(tour, [&] { return appended() > before && writerHasRoom(); });
        if (after) after(frame);
    }
}

std::string describe(double seconds, std::size_t frames) {
    char text[96];
    std::snprintf(text, sizeof text, "%zu frames over %.1f s", frames, seconds);
    return text;
}

// "<file> decodes, 3.0 s: 90 frames of h264 + aac": the stored movie decoded whole by the media
// layer, its length within a frame or two of what was recorded.
std::string checkMovie(const std::string& file, double recorded, bool* ok) {
    velk::base::Error error;
    const auto probe = velk::media::MediaProbe::decode(file, &error);
    const std::string name = velk::base::URL::fileURL(file).lastPathComponent();
    *ok = probe && probe->video && probe->video->codec == "h264" && probe->video->decodedFrames > 0 &&
          probe->audio && probe->audio->codec == "aac" && probe->audio->decodedFrames > 0 &&
          std::abs(probe->duration - recorded) < kLengthTolerance;
    if (!probe || !probe->video) {
        return name + " does not decode" + (probe ? ": no picture" : ": " + error.description);
    }
    char text[160];
    std::snprintf(text, sizeof text, "%s decodes, %.1f s: %lld frames of %s%s%s", name.c_str(), probe->duration,
                  static_cast<long long>(probe->video->decodedFrames), probe->video->codec.c_str(),
                  probe->audio ? " + " : ", no sound", probe->audio ? probe->audio->codec.c_str() : "");
    return text;
}


// The form's recording action: the overlay's ring while the host's window changes, the stop control, the
// recording's tile on the form, and the report sent through the video route.
const TourStep::Registration kScreenRecording{45, "recording-overlay", [](Tour& tour) -> TourStep::Outcome {
    using Kind = TourOffer::Kind;
    const TourOffer::Filled filled = TourOffer(tour).firstReport(
        {Kind::feedback, Kind::feature, Kind::bug}, 3, "The counter at the bottom stutters while the list loads.");
    if (!filled.report) return TourStep::Outcome::skip(filled.why);
    velk::VelkAgentManager& manager = tour.manager;
    ReportFiller filler(tour, *filled.report);
    std::optional<Ticker> ticker(std::in_place, *tour.window);
    const auto fail = [&](const std::string& what) {
        if (manager.isRecordingInProgress) manager.stopScreenRecording();
        settle(tour, [&] { return !manager.isRecordingInProgress; });
        ticker.reset();
        filler.answerAlert();
        filler.closeAll();
        return TourStep::Outcome{false, what};
    };
    if (auto problem = filler.open()) return fail(*problem);
    const auto& form = filler.form();
    if (auto why = filler.unavailable(*form->videoRecordingContainer)) {
        ticker.reset();
        filler.closeAll();
        return TourStep::Outcome::skip(*why);
    }
    const auto& recorder = manager.screenRecord->screenRecorder;
    const double configuredLimit = manager.circularViewDuration;
    manager.circularViewDuration = kDemoLimit;
    const bool tapped = filler.tap(*form->videoRecordingContainer);
    const bool started = tapped && settle(tour, [&] { return manager.isRecordingInProgress; });
    manager.circularViewDuration = configuredLimit;
    if (!started) return fail(tapped ? "the recording did not start" : "the form's recording action is not tappable");
    playFrames(
        tour, *ticker, [&] { return recorder->appendedFrameCount(); },
        [&] { return recorder->videoInput->isReadyForMoreMediaData(); },
        [&](int frame) {
            if (frame == kFrames) tour.savePictureNamed("06-recording-overlay");
        });
    const std::size_t frames = recorder->appendedFrameCount();
    if (!manager.startButton || !tour.driver.tap(*manager.startButton)) {
        return fail("the overlay's stop control could not be tapped");
    }
    if (!settle(tour, [&] { return !manager.isRecordingInProgress && !recorder->isRecording(); })) {
        return fail("the recording did not finish");
    }
    ticker.reset();
    tour.driver.advance(kAttachSeconds);
    if (const auto alert = tour.driver.presentedAlert()) {
        tour.savePicture("alert");
        return fail("alert \"" + alert->message().value_or("") + "\"");
    }
    if (form->isHidden() || !form->recordingView || !form->viewModel.screenRecordingPath()) {
        return fail("the recording did not reach the form");
    }
    tour.savePicture("attached");

    bool sent = false;
    const std::string outcome = filler.fillAndSend(&sent);
    const double recorded = frames / kFramesPerSecond;
    if (!sent || !tour.server) return {sent, "recorded " + describe(recorded, frames) + "; " + outcome};
    const std::string movie = filler.storedMedia("video");
    if (movie.empty()) return {false, outcome + "; the record names no stored movie"};
    bool plays = false;
    const std::string checked = checkMovie(movie, recorded, &plays);
    return {plays, outcome + "; " + checked};
}};

const TourStep::Registration kViewRecording{46, "view-recording", [](Tour& tour) -> TourStep::Outcome {
    Ticker ticker(*tour.window);
    ticker.show(0);
    const std::string picture = tour.savePicture();
    if (picture.empty()) {
        return {false, "no picture folder for the movie"};
    }
    const std::string movie = picture.substr(0, picture.size() - 4) + ".mp4";
    velk::base::FileManager::defaultManager().removeItem(movie);
    auto recorder = std::make_shared<velk::VideoRecorder>();
    recorder->framesPerSecond = kFramesPerSecond;
    recorder->outputVideoPath = movie;
    recorder->customSetUp();
    velk::base::Error error;
    if (!recorder->startRecording(&error)) {
        return {false, "the view recorder did not start: " + error.description};
    }
    playFrames(tour, ticker, [&] { return recorder->appendedFrameCount(); },
               [&] { return recorder->videoWriterInput->isReadyForMoreMediaData(); });
    bool done = false;
    std::optional<velk::base::Error> outcome;
    recorder->stopRecording([&](std::optional<velk::base::Error> result) {
        outcome = std::move(result);
        done = true;
    });
    if (!settle(tour, [&] { return done; })) {
        return {false, "the view recording did not finish"};
    }
    if (outcome) {
        return {false, "the view recording failed: " + outcome->description};
    }
    const std::size_t frames = recorder->appendedFrameCount();
    return {true, describe(frames / kFramesPerSecond, frames) + " of the window: " + movie};
}};

}  // namespace
