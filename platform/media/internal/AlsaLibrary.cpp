/*
 * Loads the sound library's entry points once per process and opens PCM devices through them.
 * shared binds the symbols into one table, stopping at the first one that cannot be bound.
 * openDevice uses that table to open a device and set its 16-bit interleaved format, rate,
 * channels and latency. Any failure, whether of the library or of the device, comes back as a
 * noDevice error whose text names the device.
 */
#include <velk/media/internal/AlsaLibrary.hpp>

#include <velk/base/LibraryTable.hpp>
#include <velk/media/MediaError.hpp>

namespace velk::media::internal {

namespace {

// Short enough that a pause is heard at once, long enough to ride out a busy moment.
constexpr unsigned kLatencyMicroseconds = 100'000;

// Installed only while a device opens; it ignores every message, and its parameters match
// snd_local_error_handler_t.
void silent(const char*, int, const char*, int, const char*, va_list) {}

}  // namespace

const AlsaLibrary* AlsaLibrary::shared(base::Error* error) {
    // A function-local static, so the table is built on the first call only. The && chain binds
    // symbols in order and stops at the first missing one, which leaves its reason in e.
    static const base::LibraryTable<AlsaLibrary> table(
        VELK_ALSA_SONAME, "Recording or playing sound",
        [](const base::SharedLibrary& library, AlsaLibrary& alsa, base::Error* e) {
            return library.bind(alsa.setThreadErrorHandler, "snd_lib_error_set_local", e) &&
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

snd_pcm_t* AlsaLibrary::openDevice(const std::string& device, snd_pcm_stream_t stream, int mode, int sampleRate,
                                   int channels, const std::string& what, base::Error* error) {
    // A local error, so the library's reason can be rewrapped as noDevice even when the caller
    // passed no error.
    base::Error missing;
    const AlsaLibrary* alsa = shared(&missing);
    if (!alsa) {
        if (error) *error = mediaError(MediaErrorCode::noDevice, missing.description);
        return nullptr;
    }
    // ALSA prints its own diagnostics on stderr, ours go through the error we return: silenced on this thread while
    // it opens the device, as the process-wide handler is the host's.
    const snd_local_error_handler_t previous = alsa->setThreadErrorHandler(&silent);
    snd_pcm_t* pcm = nullptr;
    int result = alsa->open(&pcm, device.c_str(), stream, mode);
    if (result >= 0) {
        // The 1 allows ALSA to resample. If the device refuses the parameters, the handle opened
        // above is closed here, as nullptr is all the caller gets.
        result = alsa->setParams(pcm, SND_PCM_FORMAT_S16_LE, SND_PCM_ACCESS_RW_INTERLEAVED,
                                 static_cast<unsigned>(channels), static_cast<unsigned>(sampleRate), 1,
                                 kLatencyMicroseconds);
        if (result < 0) alsa->close(pcm);
    }
    // Restored before any return, whichever step failed.
    alsa->setThreadErrorHandler(previous);
    // result holds the code of open or of setParams, whichever failed, so the text names that
    // failure, as in "No sound output device \"default\": ...".
    if (result < 0) {
        if (error) {
            *error = mediaError(MediaErrorCode::noDevice,
                                "No " + what + " \"" + device + "\": " + alsa->errorText(result));
        }
        return nullptr;
    }
    return pcm;
}

}  // namespace velk::media::internal
