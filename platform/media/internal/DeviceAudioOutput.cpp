#include <velk/media/internal/DeviceAudioOutput.hpp>

#include <alsa/asoundlib.h>

#include <velk/media/MediaError.hpp>

namespace velk::media::internal {

namespace {

// Short enough that a pause is heard at once, long enough to ride out a busy moment.
constexpr unsigned kLatencyMicroseconds = 100'000;

// ALSA prints its own diagnostics on stderr; ours go through the error we return.
void silent(const char*, int, const char*, int, const char*, ...) {}

}  // namespace

std::shared_ptr<DeviceAudioOutput> DeviceAudioOutput::open(const std::string& device, int sampleRate, int channels,
                                                           base::Error* error) {
    snd_lib_error_set_handler(&silent);
    snd_pcm_t* pcm = nullptr;
    int result = snd_pcm_open(&pcm, device.c_str(), SND_PCM_STREAM_PLAYBACK, 0);
    if (result >= 0) {
        result = snd_pcm_set_params(pcm, SND_PCM_FORMAT_S16_LE, SND_PCM_ACCESS_RW_INTERLEAVED,
                                    static_cast<unsigned>(channels), static_cast<unsigned>(sampleRate), 1,
                                    kLatencyMicroseconds);
        if (result < 0) snd_pcm_close(pcm);
    }
    if (result < 0) {
        if (error) {
            *error = mediaError(MediaErrorCode::noDevice,
                                "No sound output device \"" + device + "\": " + snd_strerror(result));
        }
        return nullptr;
    }
    return std::shared_ptr<DeviceAudioOutput>(new DeviceAudioOutput(pcm, channels));
}

DeviceAudioOutput::~DeviceAudioOutput() {
    snd_pcm_close(pcm_);
}

bool DeviceAudioOutput::write(const std::int16_t* samples, std::int64_t frames) {
    while (frames > 0) {
        snd_pcm_sframes_t written = snd_pcm_writei(pcm_, samples, static_cast<snd_pcm_uframes_t>(frames));
        if (written < 0) written = snd_pcm_recover(pcm_, static_cast<int>(written), 1);  // an underrun: carry on
        if (written < 0) return false;
        samples += written * channels_;
        frames -= written;
    }
    return true;
}

void DeviceAudioOutput::discard() {
    snd_pcm_drop(pcm_);
    snd_pcm_prepare(pcm_);
}

void DeviceAudioOutput::drain() {
    snd_pcm_drain(pcm_);
    snd_pcm_prepare(pcm_);
}

}  // namespace velk::media::internal
