/*
 * Provides one process-wide library, built on first use by a function-local static.
 */
#include <velk/media/PhotoLibrary.hpp>

namespace velk::media {

PhotoLibrary& PhotoLibrary::shared() {
    static PhotoLibrary library;
    return library;
}

}  // namespace velk::media
