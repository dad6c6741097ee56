#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

#include <velk/base/Error.hpp>
#include <velk/media/ScreenCapture.hpp>

namespace velk::media {
class MovieWriter;
class MovieWriterInput;
}  // namespace velk::media

namespace velk {

// Records the application's screen with the microphone into ReplayFileUtil's file: an MP4 movie with
// H.264 video at the screen's size times the quality factor, and AAC sound. The capture calls back on its
// own queue; everything here runs on the main queue, and every handler is called there, later.
class ScreenRecorder : public std::enable_shared_from_this<ScreenRecorder> {
public:
    using Handler = std::function<void(std::optional<base::Error> error)>;

    // Factors of the screen size in points that give the video's size in pixels.
    enum class recordingQuality { lowest, low, normal, good, better, high, best };
    static double rawValue(recordingQuality quality);
    // Exactly one of the seven factors, or none.
    static std::optional<recordingQuality> recordingQualityFromRawValue(double raw);

    recordingQuality recordingQua = recordingQuality::good;
    // Seconds the movie holds at most, in its own time (0: no limit): a microphone that delivers faster than
    // real time does not make it longer.
    double maximumDuration = 0;
    // The writer and inputs of the latest start; a stop leaves them here.
    std::shared_ptr<media::MovieWriter> assetWriter;
    std::shared_ptr<media::MovieWriterInput> videoInput;
    std::shared_ptr<media::MovieWriterInput> audioInput;
    // Runs once the writer has failed, the capture has stopped and the unfinished movie is gone.
    std::function<void(const base::Error& error)> onRecordingError;

    // Deletes the previous recording, opens the movie, then starts the capture. The handler runs once when the
    // capture has started or failed to start (the movie could not be opened, the user declined), and once more
    // for every buffer the capture delivers with an error.
    void startRecording(Handler handler);
    // Stops the capture and completes the movie; the handler runs once the file is complete, with an error
    // when there is no movie (nothing recorded, no recording running, the writer failed).
    void stopRecording(Handler handler);
    bool isRecording() const { return state_ != State::idle; }
    // Video frames handed to the current movie so far.
    std::size_t appendedFrameCount() const { return appendedFrames_; }

private:
    enum class State { idle, starting, recording, stopping };

    // A step that runs on the main queue while the recorder lives, with the outcome of what came before.
    using Step = std::function<void(ScreenRecorder& self, std::optional<base::Error> error)>;

    bool prepareWriter(base::Error* error);
    // Starts the capture once the movie is open, or tells the handler why it could not be opened.
    void startCapture(std::uint64_t generation, const Handler& handler);
    void started(std::uint64_t generation, std::optional<base::Error> error, const Handler& handler);
    void captured(const std::shared_ptr<media::SampleBuffer>& buffer, media::SampleBufferType type);
    // Ends the recording at once and discards the unfinished movie, then tells onRecordingError.
    void writerFailed(const base::Error& error);
    // Stops the capture (what it still delivers is dropped), then runs `then` with the stop's error.
    void endCapture(Step then);
    // Completes the movie, or removes what there is of it, then runs `done` with an error unless a complete
    // movie is in the file.
    void finishMovie(Step done);
    // Runs `task` on the main queue, later, while this recorder lives.
    void onMain(std::function<void(ScreenRecorder&)> task);

    State state_ = State::idle;
    // Tells the current capture's callbacks from those of an ended one.
    std::uint64_t generation_ = 0;
    std::size_t appendedFrames_ = 0;
    // The movie's time zero is set (by the first buffer).
    bool sessionStarted_ = false;
    // The capture was asked to start, so a stop must stop it.
    bool captureAsked_ = false;
};

}  // namespace velk
