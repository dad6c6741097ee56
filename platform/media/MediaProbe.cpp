/*
 * Decodes a whole media file through the shared media backend. It returns no probe when the
 * backend is unavailable or decoding fails.
 */
#include <velk/media/MediaProbe.hpp>

#include <velk/media/internal/MediaBackend.hpp>

namespace velk::media {

std::optional<MediaProbe> MediaProbe::decode(const std::string& path, base::Error* error) {
    internal::MediaBackend* backend = internal::mediaBackend(error);
    MediaProbe probe;
    if (!backend || !backend->decodeWhole(path, &probe, error)) return std::nullopt;
    return probe;
}

}  // namespace velk::media
