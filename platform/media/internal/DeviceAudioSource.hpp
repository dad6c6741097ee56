#pragma once
#include <atomic>
#include <memory>
#include <string>
#include <thread>

#include <velk/media/AudioSource.hpp>

struct _snd_pcm;

namespace velk::media::internal {

struct AlsaLibrary;

// An ALSA capture device. Buffers arrive on the source's own capture thread.
class DeviceAudioSource final : public AudioSource {
public:
    // None, with the reason, when the device does not exist or refuses the format.
    static std::shared_ptr<DeviceAudioSource> open(const std::string& device, int sampleRate, int channels,
                                                   base::Error* error);
    ~DeviceAudioSource() override;

    bool start(Handler handler, base::Error* error = nullptr) override;
    void stop() override;
    bool isRunning() const override { return running_; }
    Kind kind() const override { return Kind::device; }

private:
    DeviceAudioSource(const AlsaLibrary& alsa, _snd_pcm* pcm, int sampleRate, int channels)
        : AudioSource(sampleRate, channels), alsa_(alsa), pcm_(pcm) {}
    void capture(Handler handler);

    const AlsaLibrary& alsa_;
    _snd_pcm* pcm_;
    std::atomic<bool> running_{false};
    std::thread thread_;
};

}  // namespace velk::media::internal
