#pragma once
#include <alsa/asoundlib.h>

#include <velk/base/Error.hpp>

namespace velk::media::internal {

// The sound devices' entry points, from the system library opened the first time a microphone is asked for: a
// process that never records sound never maps it.
struct AlsaLibrary {
    decltype(&snd_lib_error_set_handler) setErrorHandler = nullptr;
    decltype(&snd_strerror) errorText = nullptr;
    decltype(&snd_pcm_open) open = nullptr;
    decltype(&snd_pcm_set_params) setParams = nullptr;
    decltype(&snd_pcm_close) close = nullptr;
    decltype(&snd_pcm_prepare) prepare = nullptr;
    decltype(&snd_pcm_start) start = nullptr;
    decltype(&snd_pcm_drop) drop = nullptr;
    decltype(&snd_pcm_wait) wait = nullptr;
    decltype(&snd_pcm_readi) read = nullptr;
    decltype(&snd_pcm_recover) recover = nullptr;

    // None, with the reason, when the library cannot be loaded.
    static const AlsaLibrary* shared(base::Error* error = nullptr);
};

}  // namespace velk::media::internal
