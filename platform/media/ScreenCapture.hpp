#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>

#include <velk/base/Error.hpp>
#include <velk/media/SampleBuffer.hpp>

namespace velk::base {
class SerialQueue;
}

namespace velk::media {

class AudioSource;
class DisplayLink;
class PixelBufferPool;

// What a captured buffer holds.
enum class SampleBufferType { video = 1, audioApp = 2, audioMic = 3 };

// Captures the application's own screen: every window, rendered at a fixed frame rate at the screen's
// size in points times a quality factor, plus the application's sound (silence here: the platform
// plays none) and, when enabled, the microphone. Buffers, start and stop completions are all delivered
// on the capture's own serial queue.
class ScreenCapture {
public:
    using CaptureHandler =
        std::function<void(const std::shared_ptr<SampleBuffer>& buffer, SampleBufferType type, std::optional<base::Error> error)>;
    using Completion = std::function<void(std::optional<base::Error> error)>;
    // Asks the user whether the application may record its screen; answers at once or later, from any thread.
    using PermissionPrompt = std::function<void(std::function<void(bool granted)> answer)>;

    static constexpr double kDefaultFramesPerSecond = 30;

    static ScreenCapture& shared();

    void setMicrophoneEnabled(bool enabled);
    bool isMicrophoneEnabled() const;
    // Pixels per point of the frames (1: the screen's size in points); lower for a screen whose frames would pass
    // VideoSettings::kMaxFramePixels.
    void setScale(double scale);
    void setFramesPerSecond(double framesPerSecond);
    // Asked on every start; without one the capture is allowed.
    void setPermissionPrompt(PermissionPrompt prompt);

    // Fails (through the completion) when a capture runs already or the user declines.
    void startCapture(CaptureHandler handler, Completion completion);
    // The completion runs after every buffer captured before the stop has been delivered.
    void stopCapture(Completion completion);
    bool isRecording() const;

private:
    enum class State { idle, starting, recording };

    ScreenCapture();
    ~ScreenCapture();
    void begin(std::uint64_t session, CaptureHandler handler, Completion completion);
    void captureFrame(double timestamp);
    void deliver(const std::shared_ptr<SampleBuffer>& buffer, SampleBufferType type);
    void complete(const Completion& completion, std::optional<base::Error> error);

    mutable std::mutex mutex_;
    State state_ = State::idle;
    std::uint64_t session_ = 0;  // counts starts, so answers and stops of an earlier one are told apart
    bool microphoneEnabled_ = false;
    double scale_ = 1;
    double framesPerSecond_ = kDefaultFramesPerSecond;
    PermissionPrompt prompt_;
    CaptureHandler handler_;

    // Outlives the sources below: a microphone's own thread delivers to it until that source is destroyed.
    std::unique_ptr<base::SerialQueue> queue_;

    // Main thread only.
    std::shared_ptr<DisplayLink> link_;
    std::shared_ptr<PixelBufferPool> pool_;
    std::shared_ptr<AudioSource> microphone_;
    std::shared_ptr<AudioSource> appAudio_;
};

}  // namespace velk::media
