#include <velk/media/internal/DeviceAudioOutput.hpp>

#include <velk/media/MediaError.hpp>
#include <velk/media/internal/AlsaLibrary.hpp>

namespace velk::media::internal {

namespace {

// Short enough that a pause is heard at once, long enough to ride out a busy moment.
constexpr unsigned kLatencyMicroseconds = 100'000;

}  // namespace

std::shared_ptr<DeviceAudioOutput> DeviceAudioOutput::open(const std::string& device, int sampleRate, int channels,
                                                           base::Error* error) {
    base::Error missing;
    const AlsaLibrary* alsa = AlsaLibrary::shared(&missing);
    if (!alsa) {
        if (error) *error = mediaError(MediaErrorCode::noDevice, missing.description);
        return nullptr;
    }
    alsa->silenceDiagnostics();
    snd_pcm_t* pcm = nullptr;
    int result = alsa->open(&pcm, device.c_str(), SND_PCM_STREAM_PLAYBACK, 0);
    if (result >= 0) {
        result = alsa->setParams(pcm, SND_PCM_FORMAT_S16_LE, SND_PCM_ACCESS_RW_INTERLEAVED,
                                 static_cast<unsigned>(channels), static_cast<unsigned>(sampleRate), 1,
                                 kLatencyMicroseconds);
        if (result < 0) alsa->close(pcm);
    }
    if (result < 0) {
        if (error) {
            *error = mediaError(MediaErrorCode::noDevice,
                                "No sound output device \"" + device + "\": " + alsa->errorText(result));
        }
        return nullptr;
    }
    return std::shared_ptr<DeviceAudioOutput>(new DeviceAudioOutput(*alsa, pcm, channels));
}

DeviceAudioOutput::~DeviceAudioOutput() {
    alsa_.close(pcm_);
}

bool DeviceAudioOutput::write(const std::int16_t* samples, std::int64_t frames) {
    while (frames > 0) {
        snd_pcm_sframes_t written = alsa_.write(pcm_, samples, static_cast<snd_pcm_uframes_t>(frames));
        if (written < 0) written = alsa_.recover(pcm_, static_cast<int>(written), 1);  // an underrun: carry on
        if (written < 0) return false;
        samples += written * channels_;
        frames -= written;
    }
    return true;
}

void DeviceAudioOutput::discard() {
    alsa_.drop(pcm_);
    alsa_.prepare(pcm_);
}

void DeviceAudioOutput::drain() {
    alsa_.drain(pcm_);
    alsa_.prepare(pcm_);
}

}  // namespace velk::media::internal
