/*
 * Chooses what makeDefault() returns: the installed factory when one is set, otherwise the default
 * capture device, otherwise a generated tone.
 */
#include <velk/media/AudioSource.hpp>

#include <mutex>

#include <velk/base/Console.hpp>
#include <velk/media/GeneratedAudioSource.hpp>
#include <velk/media/internal/DeviceAudioSource.hpp>

namespace velk::media {

namespace {

std::mutex& factoryMutex() {
    static std::mutex mutex;
    return mutex;
}

AudioSource::Factory& defaultFactory() {
    static AudioSource::Factory factory;
    return factory;
}

}  // namespace

std::shared_ptr<AudioSource> AudioSource::makeDefault(int sampleRate, int channels) {
    // The factory is copied under the lock and called outside it. A factory may therefore call
    // setDefaultFactory itself, and a concurrent replacement does not affect a call already under
    // way.
    Factory factory;
    {
        std::lock_guard lock(factoryMutex());
        factory = defaultFactory();
    }
    if (factory) return factory(sampleRate, channels);
    base::Error error;
    if (auto device = internal::DeviceAudioSource::open("default", sampleRate, channels, &error)) return device;
    base::console().error(error.description + "; recording a generated tone instead");
    return GeneratedAudioSource::makeTone(sampleRate, channels);
}

void AudioSource::setDefaultFactory(Factory factory) {
    std::lock_guard lock(factoryMutex());
    defaultFactory() = std::move(factory);
}

}  // namespace velk::media
