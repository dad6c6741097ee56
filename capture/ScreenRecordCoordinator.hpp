#pragma once
#include <functional>
#include <memory>
#include <optional>

#include <velk/base/Error.hpp>

namespace velk {

class ScreenRecorder;

// Owns the screen recorder that the recording operations start and stop; one per agent manager, for its
// whole life. Main queue only.
class ScreenRecordCoordinator : public std::enable_shared_from_this<ScreenRecordCoordinator> {
public:
    using Handler = std::function<void(std::optional<base::Error> error)>;

    ScreenRecordCoordinator();
    ~ScreenRecordCoordinator();
    ScreenRecordCoordinator(const ScreenRecordCoordinator&) = delete;
    ScreenRecordCoordinator& operator=(const ScreenRecordCoordinator&) = delete;

    const std::shared_ptr<ScreenRecorder> screenRecorder;
    // What stopRecording() reports to: the onCompletion of the latest start.
    Handler recordCompleted;

    // Every call of the recorder's start handler goes to `recordingHandler`, and then makes `onCompletion`
    // the closure a stop reports to.
    void startRecording(Handler recordingHandler, Handler onCompletion);
    // Stops the recorder; recordCompleted hears once the movie is complete (or why there is none).
    void stopRecording();
};

}  // namespace velk
