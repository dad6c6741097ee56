/*
 * Plays 16-bit interleaved sound on an ALSA device opened in blocking mode. write loops until
 * every frame is taken and recovers from underruns. discard and drain each end with prepare, so
 * the device takes writes again afterwards.
 */
#include <velk/media/internal/DeviceAudioOutput.hpp>

#include <velk/media/internal/AlsaLibrary.hpp>

namespace velk::media::internal {

std::shared_ptr<DeviceAudioOutput> DeviceAudioOutput::open(const std::string& device, int sampleRate, int channels,
                                                           base::Error* error) {
    snd_pcm_t* pcm =
        AlsaLibrary::openDevice(device, SND_PCM_STREAM_PLAYBACK, 0, sampleRate, channels, "sound output device", error);
    if (!pcm) return nullptr;
    // openDevice succeeded, so shared() already loaded the library and is not null here.
    return std::shared_ptr<DeviceAudioOutput>(new DeviceAudioOutput(*AlsaLibrary::shared(), pcm, channels));
}

DeviceAudioOutput::~DeviceAudioOutput() {
    alsa_.close(pcm_);
}

bool DeviceAudioOutput::write(const std::int16_t* samples, std::int64_t frames) {
    while (frames > 0) {
        snd_pcm_sframes_t written = alsa_.write(pcm_, samples, static_cast<snd_pcm_uframes_t>(frames));
        // After a successful recover, written is no longer negative, so the loop goes on and
        // writes the same frames again.
        if (written < 0) written = alsa_.recover(pcm_, static_cast<int>(written), 1);  // an underrun: carry on
        if (written < 0) return false;
        // written counts frames while the pointer counts samples: 100 stereo frames move it by
        // 200.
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
