/*
 * Drives the process's single microphone recorder. startRecording prepares the session and a
 * recorder writing to a new .m4a file, then starts listening for the pause notification.
 * recordOrPause reads the notification's text as pause or resume. stopRecording completes the
 * file, removes it when it holds no sound, tells the delegate and drops the observer. Pause and
 * resume reach the microphone only while a recorder is held.
 */
#include <velk/capture/AudioCapture.hpp>

#include <cmath>

#include <velk/base/Console.hpp>
#include <velk/base/FileManager.hpp>
#include <velk/base/RunLoop.hpp>
#include <velk/base/TextObject.hpp>
#include <velk/capture/AudioCaptureDelegate.hpp>
#include <velk/media/AudioRecorder.hpp>
#include <velk/media/AudioSession.hpp>

namespace velk {
namespace {

// A decimal integer equal to zero, with an optional sign.
bool isZeroText(const std::string& text) {
    if (text.empty()) {
        return false;
    }
    // "+0" gives start 1 and all zeros after it, so true. A lone "-" leaves nothing after the
    // sign, so false; "0.0" and " 0" are also false.
    const std::size_t start = text[0] == '+' || text[0] == '-' ? 1 : 0;
    return start < text.size() && text.find_first_not_of('0', start) == std::string::npos;
}

}  // namespace

const std::shared_ptr<AudioCapture>& AudioCapture::shared() {
    static const std::shared_ptr<AudioCapture> capture = std::make_shared<AudioCapture>();
    return capture;
}

AudioCapture::AudioCapture() {
    // The action captures `this`; it is held by this same object.
    registerAction("recordOrPause:", [this](const std::shared_ptr<base::Object>& sender) { recordOrPause(sender); });
}

AudioCapture::~AudioCapture() = default;

std::optional<std::string> AudioCapture::startRecording(double maximumDuration) {
    auto& session = media::AudioSession::sharedInstance();
    session.setCategory(media::AudioSession::Category::playAndRecord);
    session.setActive(true);
    // audioFilePath names the attempted file even when the recorder then fails and none is
    // returned.
    const std::string path = recordingFilePath("m4a");
    audioFilePath = path;
    base::Error error;
    auto recorder = media::AudioRecorder::create(path, recorderSettings(), &error);
    if (!recorder) {
        base::console().error("Error creating AVAudioRecorder: " + error.description);
        return std::nullopt;
    }
    if (audioRecord) {
        // A recording still held is completed rather than dropped half-written.
        audioRecord->stop();
    }
    audioRecord = recorder;
    audioRecord->setMeteringEnabled(true);
    audioRecord->setMaximumDuration(maximumDuration);
    // On failure the recorder is dropped. Any earlier one was already stopped, so no recording
    // remains.
    if (!audioRecord->prepareToRecord() || !audioRecord->record()) {
        const std::optional<base::Error> reason = audioRecord->error();
        base::console().error("The recording could not start: " + (reason ? reason->description : std::string()));
        audioRecord.reset();
        return std::nullopt;
    }
    observeRecordOrPause();
    base::console().print(path);
    return path;
}

void AudioCapture::observeRecordOrPause() {
    // One observer at a time, so repeated starts do not register duplicates.
    if (recordOrPauseObserver_) {
        return;
    }
    // A weak reference, so the observer does not keep the capture alive. weak_from_this needs the
    // object to be owned by a shared_ptr, as shared() makes it.
    std::weak_ptr<base::Object> weak = weak_from_this();
    recordOrPauseObserver_ = base::NotificationCenter::defaultCenter().addObserver(
        recordOrPauseNotification, [weak](const base::Notification& notification) {
            auto handle = [weak, sender = notification.object] {
                if (auto self = std::static_pointer_cast<AudioCapture>(weak.lock())) {
                    self->recordOrPause(sender);
                }
            };
            auto& loop = base::RunLoop::main();
            // On the main thread it runs now; from any other thread it is posted to the main loop.
            // Either way, recordOrPause runs on the main thread.
            if (loop.isMainThread()) {
                handle();
            } else {
                loop.async(handle);
            }
        });
}

bool AudioCapture::stopRecording() {
    bool completed = false;
    if (audioRecord) {
        // The handler writes a local by reference, so `completed` reflects only a call made before
        // stop returns.
        audioRecord->setFinishHandler([&completed](bool successfully) { completed = successfully; });
        audioRecord->stop();
        // A file without a moment of sound plays as 00:00 and is not worth sending.
        if (completed && audioRecord->currentTime() <= 0) {
            completed = false;
            base::FileManager::defaultManager().removeItem(audioRecord->path());
        }
        audioRecord.reset();
    }
    // The delegate is told even when nothing was recording.
    if (auto told = delegate.lock()) {
        told->audioCaptureDidStop();
    }
    // Dropping the token lets the next startRecording register a new observer.
    recordOrPauseObserver_.reset();
    return completed;
}

void AudioCapture::recordOrPause(const std::shared_ptr<base::Object>& sender) {
    auto text = std::dynamic_pointer_cast<base::TextObject>(sender);
    if (!text) {
        return;
    }
    // isPause changes even when no recorder exists, while the recorder itself is touched only when
    // one is held.
    if (isZeroText(text->text())) {
        if (audioRecord && audioRecord->isRecording()) {
            audioRecord->pause();
        }
        isPause = true;
    } else {
        if (audioRecord) {
            audioRecord->record();
        }
        isPause = false;
    }
}

std::string AudioCapture::recordingFilePath(const std::string& fileExtension) {
    auto& files = base::FileManager::defaultManager();
    const std::string documents = files.documentsDirectory();
    bool isDirectory = false;
    // Fails when the documents path is empty, missing or not a folder.
    if (documents.empty() || !files.fileExists(documents, &isDirectory) || !isDirectory) {
        base::console().error("Error getting document directory: " + documents + " is no folder");
        return {};
    }
    const std::string folder = documents + "/" + kFolderName;
    // A folder that cannot be made is only logged, and the path is still returned.
    if (!files.fileExists(folder) && !files.createDirectory(folder, true)) {
        base::console().error("creating error==================");
    }
    // Whole seconds only: 12345.9 gives "12345.m4a", so two recordings in the same second share
    // one path.
    const auto seconds = static_cast<long long>(std::trunc(base::RunLoop::main().clock().secondsSince1970()));
    const std::string path = folder + "/" + std::to_string(seconds) + "." + fileExtension;
    base::console().print("outputPath: " + path);
    return path;
}

media::AudioSettings AudioCapture::recorderSettings() const {
    // AAC, as an .m4a file holds; mono at 44.1 kHz with a high-quality bit rate.
    return media::AudioSettings{44100, 1, 128000};
}

}  // namespace velk
