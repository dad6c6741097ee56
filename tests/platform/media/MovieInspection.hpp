#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace velk::testing {

// What libav finds when it decodes a whole media file.
struct TrackInspection {
    std::string codec;  // "h264", "aac", ...
    int width = 0;
    int height = 0;
    int sampleRate = 0;
    int channels = 0;
    std::int64_t decodedFrames = 0;  // pictures, or audio samples per channel
    double duration = 0;             // the track's own, in seconds
};

struct MovieInspection {
    bool readable = false;
    double duration = 0;  // the container's
    bool indexAtFront = false;  // "moov" comes before "mdat"
    std::optional<TrackInspection> video;
    std::optional<TrackInspection> audio;
};

MovieInspection inspectMovie(const std::string& path);

}  // namespace velk::testing
