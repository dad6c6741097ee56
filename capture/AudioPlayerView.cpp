/*
 * The audio recording dialog. Its button toggles recording through the shared capture. While
 * recording, a repeating one-second timer counts `counter` down and stops at zero or when the
 * recorder is full. A complete file's path goes to the opener after kHandOverDelay; a failure
 * shows an alert and hands over nothing. Outlets and actions are registered by name so that a
 * layout can bind them.
 */
#include <velk/capture/AudioPlayerView.hpp>

#include <velk/agent/AppManager.hpp>
#include <velk/agent/ConfigurationDocument.hpp>
#include <velk/agent/VelkAgentManager.hpp>
#include <velk/base/Console.hpp>
#include <velk/base/RunLoop.hpp>
#include <velk/base/Timer.hpp>
#include <velk/capture/AudioCapture.hpp>
#include <velk/capture/TimeText.hpp>
#include <velk/legacy/LegacyFormView.hpp>
#include <velk/media/AudioRecorder.hpp>
#include <velk/screens/FeedFormViewModel.hpp>
#include <velk/screens/FeedbackFormViewController.hpp>
#include <velk/ui/Button.hpp>
#include <velk/ui/ImageView.hpp>
#include <velk/ui/Label.hpp>
#include <velk/ui/Window.hpp>

namespace velk {
namespace {

constexpr const char* kStartTitleKey = "velk_start_recording_title";
constexpr const char* kStopTitleKey = "velk_stop_recording_title";
constexpr const char* kMicrophoneFailedMessage = "The microphone could not be started, so nothing was recorded.";

// Looks the key up in the app's current localization.
std::string text(std::string_view key) {
    return ConfigurationDocument::localizedText(AppManager::shared().localization, key);
}

}  // namespace

AudioPlayerView::AudioPlayerView() : audioCapture(AudioCapture::shared()) {
    declareOutlet("submitButton", submitButton);
    declareOutlet("viewHeader", viewHeader);
    declareOutlet("viewAduio", viewAduio);
    declareOutlet("labelMessage", labelMessage);
    declareOutlet("labelTitle", labelTitle);
    declareOutlet("labelTimer", labelTimer);
    declareOutlet("ViewStart", ViewStart);
    declareOutlet("labelStart", labelStart);
    declareOutlet("closeButton", closeButton);
    declareOutlet("audioImage", audioImage);
    // "timerAction" must match the name the timer is scheduled with in startRecording.
    registerAction("updateAudioView", [this](const std::shared_ptr<base::Object>&) { updateAudioView(); });
    registerAction("timerAction", [this](const std::shared_ptr<base::Object>&) { timerAction(); });
    registerAction("startOrStopAudioRecording:",
                   [this](const std::shared_ptr<base::Object>&) { startOrStopAudioRecording(); });
    registerAction("closeView:", [this](const std::shared_ptr<base::Object>&) { closeView(); });
}

AudioPlayerView::~AudioPlayerView() {
    // Stops the timer from firing on a view that is going away.
    invalidateTimer();
    // A dialog its opener dropped mid-recording leaves no microphone running and no file half-written.
    if (isRecording && audioCapture) {
        audioCapture->stopRecording();
    }
}

std::string AudioPlayerView::timeString(double time) { return minutesAndSeconds(time); }

void AudioPlayerView::invalidateTimer() {
    if (timer) {
        timer->invalidate();
    }
}

void AudioPlayerView::startOrStopAudioRecording() {
    if (isRecording) {
        stopRecording();
    } else {
        startRecording();
    }
}

void AudioPlayerView::startRecording() {
    const std::optional<std::string> path =
        audioCapture ? audioCapture->startRecording(static_cast<double>(counter)) : std::nullopt;
    if (!path) {
        // Nothing records: the dialog stays as it was, and no file that was never written goes to the form.
        showMicrophoneAlert();
        return;
    }
    if (auto label = labelStart.lock()) {
        label->setText(text(kStopTitleKey));
    }
    if (auto label = labelTimer.lock()) {
        label->setHidden(false);
    }
    isRecording = true;
    stringAudioPath = *path;
    // Any earlier timer is stopped first, so only one ticks.
    invalidateTimer();
    timer = base::Timer::scheduled(1.0, shared_from_this(), "timerAction", true);
}

void AudioPlayerView::timerAction() {
    counter -= 1;
    // A microphone faster than real time fills the recording before the countdown has run out.
    if (counter > 0 && audioCapture && audioCapture->audioRecord && audioCapture->audioRecord->isFull()) counter = 0;
    // At zero, isRecording is forced true so the toggle takes the stop branch. For example,
    // counter 1 becomes 0 on the next tick and recording stops.
    if (counter == 0) {
        isRecording = true;
        startOrStopAudioRecording();
    }
    if (auto label = labelTimer.lock()) {
        label->setText(timeString(static_cast<double>(counter)));
    }
}

void AudioPlayerView::stopRecording() {
    if (auto label = labelStart.lock()) {
        label->setText(text(kStartTitleKey));
    }
    if (auto label = labelTimer.lock()) {
        label->setHidden(true);
    }
    isRecording = false;
    invalidateTimer();
    // A strong reference is taken before removal from the superview, so the view lives until the
    // delayed hand-over runs.
    auto self = std::static_pointer_cast<AudioPlayerView>(shared_from_this());
    // A missing capture counts as a failed recording.
    if (!audioCapture || !audioCapture->stopRecording()) {
        // No complete file: the user is told now, and the opener gets nothing it could not send.
        showMicrophoneAlert();
        removeFromSuperview();
        handOver(std::nullopt);
        return;
    }
    removeFromSuperview();
    base::console().print("self.stringAudioPath -------------- " + stringAudioPath);
    // The closure holds `self`, keeping the view alive until attachAudioToForm runs.
    base::RunLoop::main().asyncAfter(kHandOverDelay, [self] { self->attachAudioToForm(); });
}

// Cancels the recording. A legacy opener is told there is no file; a feedback form opener is not
// told and stays as it is.
void AudioPlayerView::closeView() {
    invalidateTimer();
    isRecording = false;
    if (audioCapture) {
        audioCapture->stopRecording();
    }
    removeFromSuperview();
    if (auto legacy = std::dynamic_pointer_cast<LegacyFormView>(delegate.lock())) {
        legacy->audioRecordingFinished(std::nullopt);
    }
}

void AudioPlayerView::attachAudioToForm() { handOver(stringAudioPath); }

// A legacy form gets a file URL or none. A feedback form gets the path only when there is one and
// is shown again either way. Any other opener is ignored.
void AudioPlayerView::handOver(const std::optional<std::string>& path) {
    const auto opener = delegate.lock();
    if (auto legacy = std::dynamic_pointer_cast<LegacyFormView>(opener)) {
        legacy->audioRecordingFinished(path ? std::optional(base::URL::fileURL(*path)) : std::nullopt);
        return;
    }
    auto form = std::dynamic_pointer_cast<FeedbackFormViewController>(opener);
    if (!form) {
        return;
    }
    if (path) {
        form->viewModel.setAudioRecordingPath(*path);
    }
    form->setHidden(false);
}

void AudioPlayerView::showMicrophoneAlert() {
    // Uses this view's window while it has one, otherwise the agent manager's main window.
    auto shown = windowPtr() ? window() : AppManager::shared().velkAgentManager->mainWindow;
    AppManager::shared().showAlert(kMicrophoneFailedMessage, shown);
}

}  // namespace velk
