#pragma once

namespace velk::media {

// AAC output settings of a movie's or recording's sound track.
struct AudioSettings {
    int sampleRate = 44100;
    int channels = 1;
    int bitRate = 64000;
};

}  // namespace velk::media
