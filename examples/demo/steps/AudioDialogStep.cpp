// The feedback form's audio action: the recording dialog counting down while the generated microphone records,
// the stop, the recording's tile on the form, and the report sent with it; the stored .m4a is decoded.
#include <cmath>
#include <cstdio>

#include "../FormFiller.hpp"
#include "../TourStep.hpp"
#include <velk/capture/AudioPlayerView.hpp>
#include <velk/media/MediaProbe.hpp>
#include <velk/screens/FeedbackFormViewController.hpp>
#include <velk/ui/Button.hpp>
#include <velk/ui/StackView.hpp>

namespace {

constexpr double kRecordSeconds = 2;
// The encoder's priming and last frame may lengthen the sound a little.
constexpr double kLengthTolerance = 0.25;

std::shared_ptr<velk::AudioPlayerView> shownDialog(Tour& tour) {
    const auto found = tour.driver.findAllByClass("AudioPlayerView");
    return found.empty() ? nullptr : std::static_pointer_cast<velk::AudioPlayerView>(found.front());
}

// "<file> decodes, 2.0 s of aac": the stored file decoded whole by the media layer, about as long as recorded.
std::string checkSound(const std::string& file, bool* ok) {
    velk::base::Error error;
    const auto probe = velk::media::MediaProbe::decode(file, &error);
    const std::string name = velk::base::URL::fileURL(file).lastPathComponent();
    if (!probe || !probe->audio || probe->audio->decodedFrames == 0 || probe->audio->sampleRate <= 0) {
        *ok = false;
        return name + " does not decode" + (probe ? ": no sound in it" : ": " + error.description);
    }
    const double seconds = double(probe->audio->decodedFrames) / probe->audio->sampleRate;
    *ok = std::abs(seconds - kRecordSeconds) < kLengthTolerance;
    char text[96];
    std::snprintf(text, sizeof text, "%.1f s of %s", seconds, probe->audio->codec.c_str());
    return name + " decodes, " + text + (*ok ? "" : " (recorded " + std::to_string(int(kRecordSeconds)) + " s)");
}

const TourStep::Registration kAudioDialog{42, "audio-dialog", [](Tour& tour) -> TourStep::Outcome {
    auto form = FormFiller::openFromChooser(tour, "velk.chooser.feedback");
    if (!form) {
        return {false, "no feedback form"};
    }
    FormFiller filler(tour, form);
    const auto stop = [&](const std::string& why) -> TourStep::Outcome {
        if (auto dialog = shownDialog(tour)) dialog->closeView();
        filler.close();
        return {false, why};
    };
    if (!filler.tap(*form->audioRecordingContainer)) {
        return stop("the form's audio action is not tappable");
    }
    tour.driver.runUntilIdle();
    const auto dialog = shownDialog(tour);
    if (!dialog) {
        return stop("no recording dialog (microphone refused?)");
    }
    auto start = dialog->submitButton.lock();
    if (!start || !tour.driver.tap(*start) || !dialog->isRecording) {
        return stop("the recording did not start");
    }
    tour.driver.advance(kRecordSeconds);
    tour.savePictureNamed("04-audio-dialog");
    tour.driver.tap(*start);
    tour.driver.advance(velk::AudioPlayerView::kHandOverDelay);
    if (dialog->superview() || !form->recordingView || !form->viewModel.audioRecordingPath()) {
        return stop("the recording did not reach the form");
    }
    tour.savePicture("attached");
    if (std::string failed = filler.fill({.stars = 5,
                                          .email = "ada@example.com",
                                          .category = "Content",
                                          .comment = "Spoken notes would save me typing."});
        !failed.empty()) {
        return stop(failed);
    }
    const FormFiller::Sent sent = filler.submit();
    const bool closed = filler.close();
    if (!sent.thanked || !closed) {
        return {false, sent.describe() + (closed ? "" : "; the agent's views did not all close")};
    }
    if (!tour.server) {
        return {true, "recorded " + std::to_string(int(kRecordSeconds)) + " s; " + sent.describe()};
    }
    const std::string sound = sent.mediaFile("audio");
    if (sound.empty()) {
        return {false, sent.describe() + "; the record names no stored sound"};
    }
    bool ok = false;
    const std::string checked = checkSound(sound, &ok);
    return {ok, sent.describe() + "; " + checked};
}};

}  // namespace
