#pragma once
#include <cstdint>
#include <optional>
#include <string>

#include <velk/base/Error.hpp>

namespace velk::media {

// What decoding a whole media file finds: its length and, for its main picture and sound tracks, the codec
// and how much of each decodes. For checking a file end to end (a stored upload, a recording).
struct MediaProbe {
    struct Track {
        std::string codec;  // "h264", "aac", ...
        int width = 0;
        int height = 0;
        int sampleRate = 0;
        int channels = 0;
        std::int64_t decodedFrames = 0;  // pictures, or sound samples per channel
        double duration = 0;             // the track's own, in seconds; 0 when it does not say
    };

    double duration = 0;  // the file's, in seconds; 0 when it does not say
    std::optional<Track> video;
    std::optional<Track> audio;

    // Decodes every packet of the file's main tracks; none (error set) when the file cannot be read or a
    // track has no decoder.
    static std::optional<MediaProbe> decode(const std::string& path, base::Error* error = nullptr);
};

}  // namespace velk::media
