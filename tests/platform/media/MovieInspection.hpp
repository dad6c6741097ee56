#pragma once
#include <optional>
#include <string>

#include <velk/media/MediaProbe.hpp>

namespace velk::testing {

using TrackInspection = media::MediaProbe::Track;

// What the media layer's probe finds when it decodes a whole file, and where the file keeps its index.
struct MovieInspection {
    bool readable = false;
    double duration = 0;  // the container's
    bool indexAtFront = false;  // "moov" comes before "mdat"
    std::optional<TrackInspection> video;
    std::optional<TrackInspection> audio;
};

MovieInspection inspectMovie(const std::string& path);

}  // namespace velk::testing
