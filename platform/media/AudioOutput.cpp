/*
 * Picks where players send sound: a host-set factory kept in a mutex-guarded static, or else an
 * ALSA device opened by name.
 */
#include <velk/media/AudioOutput.hpp>

#include <cstdlib>
#include <mutex>

#include <velk/media/MediaError.hpp>
#include <velk/media/internal/DeviceAudioOutput.hpp>

namespace velk::media {

namespace {

std::mutex& factoryMutex() {
    static std::mutex mutex;
    return mutex;
}

AudioOutput::Factory& defaultFactory() {
    static AudioOutput::Factory factory;
    return factory;
}

}  // namespace

AudioOutput::~AudioOutput() = default;

std::shared_ptr<AudioOutput> AudioOutput::makeDefault(int sampleRate, int channels, base::Error* error) {
    // The factory is copied under the lock and called after release, so a slow factory, or one
    // that calls setDefaultFactory itself, neither blocks others nor deadlocks on the mutex.
    Factory factory;
    {
        std::lock_guard lock(factoryMutex());
        factory = defaultFactory();
    }
    if (!factory) return openDevice(deviceName(), sampleRate, channels, error);
    auto output = factory(sampleRate, channels);
    // A null from the host's factory is reported as no device; the device path reports its own
    // error.
    if (!output && error) *error = mediaError(MediaErrorCode::noDevice, "The host's audio output gave no output");
    return output;
}

void AudioOutput::setDefaultFactory(Factory factory) {
    std::lock_guard lock(factoryMutex());
    defaultFactory() = std::move(factory);
}

std::shared_ptr<AudioOutput> AudioOutput::openDevice(const std::string& name, int sampleRate, int channels,
                                                     base::Error* error) {
    return internal::DeviceAudioOutput::open(name, sampleRate, channels, error);
}

std::string AudioOutput::deviceName() {
    const char* name = std::getenv("VELK_AUDIO_OUTPUT");
    // An empty VELK_AUDIO_OUTPUT counts as unset and falls back to "default".
    return name && *name ? name : "default";
}

}  // namespace velk::media
