#include <velk/media/internal/AlsaLibrary.hpp>

#include <velk/base/LibraryTable.hpp>

namespace velk::media::internal {

namespace {

void silent(const char*, int, const char*, int, const char*, ...) {}

}  // namespace

const AlsaLibrary* AlsaLibrary::shared(base::Error* error) {
    static const base::LibraryTable<AlsaLibrary> table(
        VELK_ALSA_SONAME, "Recording or playing sound",
        [](const base::SharedLibrary& library, AlsaLibrary& alsa, base::Error* e) {
            return library.bind(alsa.setErrorHandler, "snd_lib_error_set_handler", e) &&
                   library.bind(alsa.errorText, "snd_strerror", e) && library.bind(alsa.open, "snd_pcm_open", e) &&
                   library.bind(alsa.setParams, "snd_pcm_set_params", e) &&
                   library.bind(alsa.close, "snd_pcm_close", e) && library.bind(alsa.prepare, "snd_pcm_prepare", e) &&
                   library.bind(alsa.start, "snd_pcm_start", e) && library.bind(alsa.drop, "snd_pcm_drop", e) &&
                   library.bind(alsa.wait, "snd_pcm_wait", e) && library.bind(alsa.read, "snd_pcm_readi", e) &&
                   library.bind(alsa.write, "snd_pcm_writei", e) && library.bind(alsa.drain, "snd_pcm_drain", e) &&
                   library.bind(alsa.recover, "snd_pcm_recover", e);
        });
    return table.get(error);
}

void AlsaLibrary::silenceDiagnostics() const { setErrorHandler(&silent); }

}  // namespace velk::media::internal
