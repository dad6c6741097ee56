/*
 * Passes each start and stop to the one recorder. A start's outcome goes straight to its recording
 * handler, and only after that outcome does the start's onCompletion become what the next stop
 * reports to.
 */
#include <velk/capture/ScreenRecordCoordinator.hpp>

#include <velk/capture/ScreenRecorder.hpp>

namespace velk {

ScreenRecordCoordinator::ScreenRecordCoordinator() : screenRecorder(std::make_shared<ScreenRecorder>()) {}

ScreenRecordCoordinator::~ScreenRecordCoordinator() = default;

void ScreenRecordCoordinator::startRecording(Handler recordingHandler, Handler onCompletion) {
    screenRecorder->startRecording(
        [weak = weak_from_this(), recordingHandler, onCompletion](std::optional<base::Error> error) {
            recordingHandler(error);
            // Weak capture: a coordinator gone before the recorder answers keeps no closure and
            // hears nothing.
            if (auto self = weak.lock()) self->recordCompleted = onCompletion;
        });
}

void ScreenRecordCoordinator::stopRecording() {
    screenRecorder->stopRecording([weak = weak_from_this()](std::optional<base::Error> error) {
        auto self = weak.lock();
        if (self && self->recordCompleted) self->recordCompleted(error);
    });
}

}  // namespace velk
