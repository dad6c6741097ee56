#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include <velk/base/Error.hpp>
#include <velk/base/Export.hpp>

namespace velk::media {

// Where players send their sound: the sound device, or a host's own audio output. A player calls its output
// from one thread of its own, never the main thread, so a blocking write is fine.
class VELK_EXPORT AudioOutput {
public:
    // Returns none when there is nowhere to play: the player then keeps its time without sound.
    using Factory = std::function<std::shared_ptr<AudioOutput>(int sampleRate, int channels)>;

    virtual ~AudioOutput();

    // Plays interleaved 16-bit samples, waiting while the output is full; false when the output failed.
    virtual bool write(const std::int16_t* samples, std::int64_t frames) = 0;
    // Forgets what was written and not heard yet (a pause or a seek).
    virtual void discard() = 0;
    // Waits until what was written has been heard (the end of a sound).
    virtual void drain() {}

    // What players play through: the host's factory when one is set, otherwise the sound device named by
    // deviceName(); none, with the reason, when that cannot be opened.
    static std::shared_ptr<AudioOutput> makeDefault(int sampleRate, int channels, base::Error* error = nullptr);
    // Replaces the sound device for every player made afterwards; an empty factory restores the device.
    static void setDefaultFactory(Factory factory);
    // An ALSA playback device at that rate and channel count, converting where the device needs it; "default"
    // reaches PulseAudio or PipeWire where they run. None, with the reason, when it cannot be opened.
    static std::shared_ptr<AudioOutput> openDevice(const std::string& name, int sampleRate, int channels,
                                                   base::Error* error = nullptr);
    // The ALSA device players use: the environment's VELK_AUDIO_OUTPUT when set, otherwise "default".
    static std::string deviceName();
};

}  // namespace velk::media
