#pragma once
#include <memory>
#include <string>

#include <velk/media/AudioOutput.hpp>

struct _snd_pcm;

namespace velk::media::internal {

struct AlsaLibrary;

// An ALSA playback device, written from one thread.
class DeviceAudioOutput final : public AudioOutput {
public:
    // None, with the reason, when the device does not exist or refuses the format.
    static std::shared_ptr<DeviceAudioOutput> open(const std::string& device, int sampleRate, int channels,
                                                   base::Error* error);
    ~DeviceAudioOutput() override;

    bool write(const std::int16_t* samples, std::int64_t frames) override;
    void discard() override;
    void drain() override;

private:
    DeviceAudioOutput(const AlsaLibrary& alsa, _snd_pcm* pcm, int channels) : alsa_(alsa), pcm_(pcm), channels_(channels) {}

    const AlsaLibrary& alsa_;
    _snd_pcm* pcm_;
    int channels_;
};

}  // namespace velk::media::internal
