#pragma once
#include <functional>
#include <memory>

#include <velk/base/Error.hpp>
#include <velk/media/SampleBuffer.hpp>

namespace velk::media {

// A microphone: delivers timed runs of 16-bit samples while started. Buffers are stamped with the
// main run loop's clock; the thread they arrive on is the source's (see each kind).
class AudioSource : public std::enable_shared_from_this<AudioSource> {
public:
    using Handler = std::function<void(const std::shared_ptr<SampleBuffer>& buffer)>;
    using Factory = std::function<std::shared_ptr<AudioSource>(int sampleRate, int channels)>;
    enum class Kind { device, tone, silence };

    virtual ~AudioSource() = default;

    // The capture device when one can be opened; otherwise a generated tone, with a console line saying so.
    static std::shared_ptr<AudioSource> makeDefault(int sampleRate = 44100, int channels = 1);
    // Replaces what makeDefault() makes (a host's own capture, a test's generated source);
    // an empty factory restores the device lookup.
    static void setDefaultFactory(Factory factory);

    // False, with the reason, when the source cannot start (or is already running).
    virtual bool start(Handler handler, base::Error* error = nullptr) = 0;
    virtual void stop() = 0;
    virtual bool isRunning() const = 0;
    virtual Kind kind() const = 0;

    int sampleRate() const { return sampleRate_; }
    int channels() const { return channels_; }

protected:
    AudioSource(int sampleRate, int channels) : sampleRate_(sampleRate), channels_(channels) {}

private:
    int sampleRate_;
    int channels_;
};

}  // namespace velk::media
