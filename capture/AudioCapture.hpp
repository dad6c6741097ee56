#pragma once
#include <memory>
#include <optional>
#include <string>

#include <velk/base/NotificationCenter.hpp>
#include <velk/base/Object.hpp>
#include <velk/media/AudioSettings.hpp>

namespace velk::media {
class AudioRecorder;
}

namespace velk {

class AudioCaptureDelegate;

// Records the microphone into a new .m4a file under "recordAudio" in the documents folder. While a recording
// runs, the host pauses it by posting "recordOrPause" with the text 0 and resumes it with any other text.
// Main thread only; the notification may come from any thread and is handled on the main queue.
class AudioCapture : public base::Object {
public:
    static constexpr const char* kFolderName = "recordAudio";

    // The one recorder of the process, made on first use; every audio dialog drives it.
    static const std::shared_ptr<AudioCapture>& shared();

    AudioCapture();
    ~AudioCapture() override;
    std::string className() const override { return "AudioCapture"; }

    // The recorder of the current recording, recording or paused.
    std::shared_ptr<media::AudioRecorder> audioRecord;
    // The file of the latest recording.
    std::optional<std::string> audioFilePath;
    // Set by a pause notification, cleared by a resume notification.
    bool isPause = false;
    std::weak_ptr<AudioCaptureDelegate> delegate;
    const std::string recordOrPauseNotification = "recordOrPause";

    // Starts recording into a new file and returns its path; none (with a console line) when the recorder
    // cannot be made or does not start, so that a caller never hands over a file that was never written.
    // The file holds at most `maximumDuration` seconds of sound (0: no limit).
    std::optional<std::string> startRecording(double maximumDuration = 0);
    // "0", "00", "+0", "-0" pause; any other text resumes. A sender that is no text is ignored.
    virtual void recordOrPause(const std::shared_ptr<base::Object>& sender);
    // Completes the file, tells the delegate and stops listening for "recordOrPause". True when a complete file
    // is at the path; false when nothing was recording, no sound arrived, or the microphone or the disk failed.
    virtual bool stopRecording();
    // The path for a new recording named after the current second; the empty text without a documents folder.
    std::string recordingFilePath(const std::string& fileExtension);
    media::AudioSettings recorderSettings() const;

private:
    void observeRecordOrPause();

    std::shared_ptr<base::NotificationCenter::Token> recordOrPauseObserver_;
};

}  // namespace velk
