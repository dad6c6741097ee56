#pragma once
#include <atomic>
#include <cmath>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include <velk/base/Error.hpp>
#include <velk/media/AudioSettings.hpp>
#include <velk/media/AudioSource.hpp>

namespace velk::media {

class MovieWriter;
class MovieWriterInput;

// Records a microphone into an AAC sound file (.m4a). A pause leaves the file open and a later record()
// goes on in it, so the file holds exactly the time spent recording.
class AudioRecorder : public std::enable_shared_from_this<AudioRecorder> {
public:
    // None, with the reason, when the file's folder is missing or cannot be written. A file already
    // at the path is replaced when recording starts.
    static std::shared_ptr<AudioRecorder> create(const std::string& path, AudioSettings settings = {},
                                                 base::Error* error = nullptr);
    ~AudioRecorder();

    // The microphone to record; AudioSource::makeDefault() unless set before the first record().
    void setAudioSource(std::shared_ptr<AudioSource> source);
    // Seconds of sound the file holds at most, counted in samples whatever pace the microphone delivers them
    // at; sound beyond them is left out. 0 (the default): no limit. Set before prepareToRecord().
    void setMaximumDuration(double seconds);
    // True once the file holds its maximum duration.
    bool isFull() const;

    // Opens the file; false (with error()) when it cannot be written. record() calls it when needed.
    bool prepareToRecord();
    // Starts, or resumes after pause(); false when the file or the microphone fails (see error()).
    bool record();
    void pause();
    // Ends the recording and completes the file before returning. Later calls do nothing.
    void stop();
    bool isRecording() const;
    // Seconds of sound recorded so far.
    double currentTime() const;

    void setMeteringEnabled(bool enabled) { metering_ = enabled; }
    bool isMeteringEnabled() const { return metering_; }
    // Level of the latest buffer in decibels below full scale (-160 for silence); -160 without metering.
    float averagePower() const;

    // Called after stop() with whether the file was completed.
    void setFinishHandler(std::function<void(bool successfully)> handler) { finishHandler_ = std::move(handler); }
    const std::string& path() const { return path_; }
    std::optional<base::Error> error() const;

private:
    enum class State { idle, prepared, recording, paused, stopped };

    AudioRecorder(std::string path, AudioSettings settings) : path_(std::move(path)), settings_(settings) {}
    void receive(const std::shared_ptr<SampleBuffer>& buffer);
    std::int64_t limitFrames(int sampleRate) const { return std::llround(maximumDuration_ * sampleRate); }

    std::string path_;
    AudioSettings settings_;
    std::shared_ptr<AudioSource> source_;
    std::shared_ptr<MovieWriter> writer_;
    std::shared_ptr<MovieWriterInput> input_;
    std::function<void(bool)> finishHandler_;
    std::atomic<bool> metering_{false};

    mutable std::mutex mutex_;
    State state_ = State::idle;
    std::int64_t recordedFrames_ = 0;
    double maximumDuration_ = 0;
    float averagePower_ = -160;
    std::optional<base::Error> error_;
};

}  // namespace velk::media
