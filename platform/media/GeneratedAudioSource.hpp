#pragma once
#include <cstdint>
#include <memory>

#include <velk/media/AudioSource.hpp>

namespace velk::base {
class Timer;
}

namespace velk::media {

// A stand-in microphone for machines without one: a quiet 440 Hz tone, or silence. Paced by the main
// run loop's clock (a ManualClock in tests), it delivers on the main thread what each tick makes due.
class GeneratedAudioSource final : public AudioSource {
public:
    static std::shared_ptr<GeneratedAudioSource> makeTone(int sampleRate = 44100, int channels = 1);
    static std::shared_ptr<GeneratedAudioSource> makeSilence(int sampleRate = 44100, int channels = 1);
    ~GeneratedAudioSource() override;

    bool start(Handler handler, base::Error* error = nullptr) override;
    // Delivers what is due up to now first, so nothing heard before the stop is lost.
    void stop() override;
    bool isRunning() const override { return timer_ != nullptr; }
    Kind kind() const override { return kind_; }

private:
    GeneratedAudioSource(Kind kind, int sampleRate, int channels) : AudioSource(sampleRate, channels), kind_(kind) {}
    void deliverDue();

    Kind kind_;
    Handler handler_;
    std::shared_ptr<base::Timer> timer_;
    double startTime_ = 0;
    std::int64_t produced_ = 0;
};

}  // namespace velk::media
