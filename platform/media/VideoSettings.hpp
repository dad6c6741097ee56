#pragma once
#include <cstdint>
#include <string>

namespace velk::media {

// H.264 output settings of a movie's video track.
struct VideoSettings {
    // The most pixels a recording of the screen or a window gives a frame: a larger one is drawn at a lower scale,
    // as the encoder holds a dozen frames in memory.
    static constexpr long long kMaxFramePixels = 1LL << 22;

    // Frame size in pixels; the writer rounds odd sizes down to even ones, as 4:2:0 video needs.
    int width = 0;
    int height = 0;
    // Expected frames per second: steers rate control and key-frame spacing; frame times still rule.
    double frameRate = 30;
    // Constant-quality factor (0 best ... 51 worst), used when averageBitRate is 0.
    int quality = 23;
    std::int64_t averageBitRate = 0;
    // Encoder speed preset, fastest "ultrafast" ... slowest "veryslow".
    std::string preset = "veryfast";
    double keyFrameIntervalSeconds = 2;
    // Encoder threads; 0 uses every processor the process may run on.
    int encoderThreads = 0;
};

}  // namespace velk::media
