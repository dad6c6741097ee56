#pragma once
#include <string>

#include <velk/base/Error.hpp>

namespace velk::media {

inline constexpr const char* kMediaErrorDomain = "velk.media";

// Codes of the media layer's errors (domain kMediaErrorDomain).
enum class MediaErrorCode {
    fileExists = 1,        // the output path is taken
    cannotCreateFile,      // folder missing or not writable
    cannotOpenFile,        // not a readable movie or sound file
    encoderFailed,         // the codec refused its settings or a frame
    writeFailed,           // the container could not be written
    noMediaAppended,       // a movie finished with nothing in it
    invalidState,          // a call that the object's state does not allow
    cancelled,
    permissionDenied,
    noDevice,
    moduleMissing,         // the media module (encoding and decoding) could not be loaded
};

base::Error mediaError(MediaErrorCode code, std::string description);

}  // namespace velk::media
