#pragma once
#include <turbojpeg.h>

#include <velk/base/Error.hpp>

namespace velk::gfx::detail {

// The JPEG codec's entry points, from the system library opened the first time a JPEG is read or written: a process
// that never takes a screenshot or shows a photo never maps it.
struct TurboJPEGLibrary {
    decltype(&tjInitCompress) initCompress = nullptr;
    decltype(&tjInitDecompress) initDecompress = nullptr;
    decltype(&tjDestroy) destroy = nullptr;
    decltype(&tjCompress2) compress = nullptr;
    decltype(&tjDecompressHeader3) decompressHeader = nullptr;
    decltype(&tjDecompress2) decompress = nullptr;
    decltype(&tjFree) free = nullptr;

    // None, with the reason, when the library cannot be loaded.
    static const TurboJPEGLibrary* shared(base::Error* error = nullptr);
};

}  // namespace velk::gfx::detail
