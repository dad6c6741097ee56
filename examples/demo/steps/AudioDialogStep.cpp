// The feedback form's audio action: the recording dialog counting down while the generated microphone records,
// the stop, the recording's tile on the form, and the report sent with it; the stored .m4a is decoded.
#include <cmath>
#include <cstdio>

#include "../ReportFiller.hpp"
#include "../TourOffer.hpp"
#include "../TourStep.hpp"
#include <velk/capture/AudioPlayerView.hpp>
#include <velk/media/MediaProbe.hpp>
#include <velk/screens/FeedbackFormViewController.hpp>
#include <velk/ui/Button.hpp>
#include <velk/ui/StackView.hpp>

namespace {

// checkSound compares the decoded length with this value, within kLengthTolerance.
constexpr double kRecordSeconds = 2;
// The encoder's priming and last frame may lengthen the sound a little.
constexpr double kLengthTolerance = 0.25;

// Returns the first AudioPlayerView in the window, or null when none is shown.
std::shared_ptr<velk::AudioPlayerView> shownDialog(Tour& tour) {
    const auto found = tour.driver.findAllByClass("AudioPlayerView");
    return found.empty() ? nullptr : std::static_pointer_cast<velk::AudioPlayerView>(found.front());
}

// "<file> decodes, 2.0 s of aac": the stored file decoded whole by the media layer, about as long as recorded.
std::string checkSound(const std::string& file, bool* ok) {
    // Length is frames divided by sample rate. Example: 88200 frames at 44100 Hz is 2.0 s and
    // passes, while 2.3 s fails because 0.3 is not below 0.25.
    velk::base::Error error;
    const auto probe = velk::media::MediaProbe::decode(file, &error);
    const std::string name = velk::base::URL::fileURL(file).lastPathComponent();
    if (!probe || !probe->audio || probe->audio->decodedFrames == 0 || probe->audio->sampleRate <= 0) {
        *ok = false;
        return name + " does not decode" + (probe ? ": no sound in it" : ": " + error.description);
    }
    const double seconds = double(probe->audio->decodedFrames) / probe->audio->sampleRate;
    *ok = std::abs(seconds - kRecordSeconds) < kLengthTolerance;
    // snprintf truncates to the buffer rather than overflowing it.
    char text[96];
    std::snprintf(text, sizeof text, "%.1f s of %s", seconds, probe->audio->codec.c_str());
    return name + " decodes, " + text + (*ok ? "" : " (recorded " + std::to_string(int(kRecordSeconds)) + " s)");
}

// Order 42. Feedback is preferred, then feature, then bug.
const TourStep::Registration kAudioDialog{42, "audio-dialog", [](Tour& tour) -> TourStep::Outcome {
    using Kind = TourOffer::Kind;
    const TourOffer::Filled filled = TourOffer(tour).firstReport({Kind::feedback, Kind::feature, Kind::bug}, 5,
                                                                 "Spoken notes would save me typing.");
    if (!filled.report) return TourStep::Outcome::skip(filled.why);
    ReportFiller filler(tour, *filled.report);
    // On failure, any dialog, alert and forms are closed, so no step is left with them open.
    const auto fail = [&](const std::string& what) {
        if (auto dialog = shownDialog(tour)) dialog->closeView();
        filler.answerAlert();
        filler.closeAll();
        return TourStep::Outcome{false, what};
    };
    if (auto problem = filler.open()) return fail(*problem);
    const auto& form = filler.form();
    // An audio action the server turned off makes the step skip rather than fail.
    if (auto why = filler.unavailable(*form->audioRecordingContainer)) {
        filler.closeAll();
        return TourStep::Outcome::skip(*why);
    }
    if (!filler.tap(*form->audioRecordingContainer)) return fail("the form's audio action is not tappable");
    tour.driver.runUntilIdle();
    const auto dialog = shownDialog(tour);
    if (!dialog) return fail("no recording dialog (microphone refused?)");
    auto start = dialog->submitButton.lock();
    // The same submit button starts the recording and, below, stops it.
    if (!start || !tour.driver.tap(*start) || !dialog->isRecording) return fail("the recording did not start");
    // Moves the manual clock by the recording length, so the recording lasts kRecordSeconds.
    tour.driver.advance(kRecordSeconds);
    tour.savePictureNamed("04-audio-dialog");
    tour.driver.tap(*start);
    // The form receives the recording only after the hand-over delay.
    tour.driver.advance(velk::AudioPlayerView::kHandOverDelay);
    if (dialog->superview() || !form->recordingView || !form->viewModel.audioRecordingPath()) {
        return fail("the recording did not reach the form");
    }
    tour.savePicture("attached");

    bool sent = false;
    const std::string outcome = filler.fillAndSend(&sent);
    // Without the local server there are no stored files to check, so `sent` alone decides.
    if (!sent || !tour.server) return {sent, outcome};
    const std::string sound = filler.storedMedia("audio");
    if (sound.empty()) return {false, outcome + "; the record names no stored sound"};
    bool decodes = false;
    const std::string checked = checkSound(sound, &decodes);
    return {decodes, outcome + "; " + checked};
}};

}  // namespace
