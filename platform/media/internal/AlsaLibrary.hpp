#pragma once
#include <alsa/asoundlib.h>

#include <string>

#include <velk/base/Error.hpp>

namespace velk::media::internal {

// The sound devices' entry points, from the system library opened the first time a microphone or a sound output is
// asked for: a process that never records or plays sound never maps it.
struct AlsaLibrary {
    decltype(&snd_lib_error_set_local) setThreadErrorHandler = nullptr;
    decltype(&snd_strerror) errorText = nullptr;
    decltype(&snd_pcm_open) open = nullptr;
    decltype(&snd_pcm_set_params) setParams = nullptr;
    decltype(&snd_pcm_close) close = nullptr;
    decltype(&snd_pcm_prepare) prepare = nullptr;
    decltype(&snd_pcm_start) start = nullptr;
    decltype(&snd_pcm_drop) drop = nullptr;
    decltype(&snd_pcm_wait) wait = nullptr;
    decltype(&snd_pcm_readi) read = nullptr;
    decltype(&snd_pcm_writei) write = nullptr;
    decltype(&snd_pcm_drain) drain = nullptr;
    decltype(&snd_pcm_recover) recover = nullptr;

    // None, with the reason, when the library cannot be loaded.
    static const AlsaLibrary* shared(base::Error* error = nullptr);
    // The device opened for 16-bit interleaved sound at the rate and channels, with about 100 ms of buffer; none,
    // with the reason ("No <what> \"<device>\": ..."), when the library or the device cannot be had.
    static snd_pcm_t* openDevice(const std::string& device, snd_pcm_stream_t stream, int mode, int sampleRate,
                                 int channels, const std::string& what, base::Error* error);
};

}  // namespace velk::media::internal
