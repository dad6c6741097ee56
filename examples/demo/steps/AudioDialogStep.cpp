// The audio recording dialog: three seconds from the generated microphone, then the .m4a it hands over.
#include <optional>

#include "../TourStep.hpp"
#include <velk/capture/AudioPlayerView.hpp>
#include <velk/capture/AudioRecorderManager.hpp>
#include <velk/media/PlayerItem.hpp>
#include <velk/ui/Button.hpp>

namespace {

constexpr double kRecordSeconds = 3;

const TourStep::Registration kAudioDialog{42, "audio-dialog", [](Tour& tour) -> TourStep::Outcome {
    std::optional<bool> granted;
    velk::AudioRecorderManager::shared().requestRecordPermission([&granted](bool answer) { granted = answer; });
    tour.driver.runUntilIdle();
    if (!granted.value_or(false)) {
        return {false, "microphone access not granted"};
    }
    // Opened over the window as the form opens it over itself.
    auto dialog = velk::ui::View::loadFromNib<velk::AudioPlayerView>();
    dialog->detailDictionay = tour.manager.detailDictionay;
    dialog->setFrame(tour.window->bounds());
    tour.window->addSubview(dialog);
    dialog->updateAudioView();
    tour.driver.runUntilIdle();
    auto start = dialog->submitButton.lock();
    if (!start || !tour.driver.tap(*start)) {
        dialog->closeView();
        return {false, "the start control is not tappable"};
    }
    if (!dialog->isRecording) {
        dialog->closeView();
        return {false, "the recording did not start"};
    }
    tour.driver.advance(kRecordSeconds);
    const std::string picture = tour.savePicture();
    tour.driver.tap(*start);
    tour.driver.advance(velk::AudioPlayerView::kHandOverDelay);
    if (dialog->superview()) {
        dialog->closeView();
        return {false, "the dialog stayed after its stop"};
    }
    const auto item = velk::media::PlayerItem::withURL(velk::base::URL::fileURL(dialog->stringAudioPath));
    if (item->status() != velk::media::PlayerItem::Status::readyToPlay) {
        return {false, "the recording " + dialog->stringAudioPath + " does not decode"};
    }
    const double seconds = item->duration().seconds();
    return {!picture.empty(), "recorded " + std::to_string(static_cast<int>(seconds + 0.5)) + " s into " +
                                  velk::base::URL::fileURL(dialog->stringAudioPath).lastPathComponent() +
                                  " (AAC); dialog closed"};
}};

}  // namespace
