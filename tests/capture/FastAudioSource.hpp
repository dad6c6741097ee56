#pragma once
#include <cstdint>
#include <memory>

#include <velk/media/AudioSource.hpp>

namespace velk::base {
class Timer;
}

namespace velk::testing {

// A microphone whose device runs fast: for every second of the main loop's clock it delivers `speed` seconds
// of a tone, stamped as a device stamps them (its start, plus the samples it delivered).
class FastAudioSource final : public media::AudioSource {
public:
    FastAudioSource(int sampleRate, int channels, double speed) : AudioSource(sampleRate, channels), speed_(speed) {}
    ~FastAudioSource() override;

    bool start(Handler handler, base::Error* error = nullptr) override;
    void stop() override;
    bool isRunning() const override { return timer_ != nullptr; }
    Kind kind() const override { return Kind::device; }

private:
    void deliverDue();

    double speed_;
    Handler handler_;
    std::shared_ptr<base::Timer> timer_;
    double startTime_ = 0;
    std::int64_t delivered_ = 0;
};

}  // namespace velk::testing
