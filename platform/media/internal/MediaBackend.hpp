#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <velk/base/Error.hpp>
#include <velk/media/AudioSettings.hpp>
#include <velk/media/MediaProbe.hpp>
#include <velk/media/VideoSettings.hpp>

namespace velk::media::internal {

// Encoding and decoding live in a module of their own (kMediaModuleName, installed beside the library) that is
// loaded the first time a movie or sound file is written, read or played: a process that never does so does not
// map libav and its codec libraries. Only these interfaces cross over, so no libav type leaves the module.

inline constexpr const char* kMediaModuleName = "libVelkAgentMedia.so";
inline constexpr const char* kMediaModuleEntry = "velk_media_backend";
// Picture times and durations are counted in these units.
inline constexpr int kPictureTimeScale = 90000;

// A movie or sound file being written: its tracks, then timed pictures and sound, then finish(). Destroyed
// unfinished, it removes the file, which no player could open.
class MovieEncoder {
public:
    virtual ~MovieEncoder() = default;
    // The new track's number, or -1 with the reason.
    virtual int addVideoTrack(const VideoSettings& settings, base::Error* error) = 0;
    virtual int addAudioTrack(const AudioSettings& settings, base::Error* error) = 0;
    // Writes the header; indexAtFront moves the index before the media on finish.
    virtual bool begin(bool indexAtFront, base::Error* error) = 0;
    // A picture of 32-bit B, G, R, A pixels shown from `time` (kPictureTimeScale units after the start). A
    // picture one pixel wider or taller than the even frame is cropped rather than rescaled.
    virtual bool appendPicture(int track, const std::uint8_t* pixels, int bytesPerRow, int width, int height,
                               std::int64_t time, base::Error* error) = 0;
    // Interleaved 16-bit sound starting `seconds` after the start; what lies before the start is left out,
    // and a gap becomes silence.
    virtual bool appendSound(int track, const std::int16_t* samples, std::int64_t frames, int channels,
                             int sampleRate, double seconds, base::Error* error) = 0;
    // Completes the file; the last picture lasts `lastPictureDuration` (0: as long as the one before it).
    virtual bool finish(std::int64_t lastPictureDuration, base::Error* error) = 0;
};

// A picture of 32-bit B, G, R, A pixels (cairo's native order here), rows `bytesPerRow` apart.
struct Picture {
    int width = 0;
    int height = 0;
    int bytesPerRow = 0;
    std::vector<std::uint8_t> pixels;
    double start = 0;          // seconds from which it is on screen
    double end = 0;            // and until which: the next picture's start, infinite for the last one
};

// The pictures of a movie by time, keeping its place so that moving forward bit by bit decodes only the
// frames in between.
class FrameSource {
public:
    virtual ~FrameSource() = default;
    // The picture on screen at `seconds`; none when the movie has none to show or it cannot be decoded.
    virtual const Picture* frameAt(double seconds) = 0;
};

// A file's sound, decoded into interleaved 16-bit samples at the rate and channel count it was opened with.
class SoundSource {
public:
    virtual ~SoundSource() = default;
    // Moves to `seconds` from the start; the next read begins exactly there.
    virtual bool seek(double seconds) = 0;
    // Up to `frames` frames into `samples`: fewer only at the end, 0 past it, -1 when the file is broken.
    virtual std::int64_t read(std::int16_t* samples, std::int64_t frames) = 0;
};

struct MovieInfo {
    double durationSeconds = 0;  // not a number when the file does not say
    int width = 0;               // 0 without a picture
    int height = 0;
    double framesPerSecond = 0;  // 0 when unknown or without a picture
    int sampleRate = 0;          // 0 without sound
    int channels = 0;
};

struct ExportTarget {
    int maxLongSide = 0;  // 0 keeps the size
    int quality = 23;
    int audioBitRate = 64000;
};

class MediaBackend {
public:
    // format: "mp4", or "ipod" for an .m4a sound file.
    virtual std::unique_ptr<MovieEncoder> createMovie(const std::string& path, const char* format,
                                                      base::Error* error) = 0;
    // False with the reason when the file is not a movie or sound file that can be read.
    virtual bool probe(const std::string& path, MovieInfo* info, base::Error* error) = 0;
    // Decodes the whole file's main tracks into `probe`; false with the reason.
    virtual bool decodeWhole(const std::string& path, MediaProbe* probe, base::Error* error) = 0;
    virtual std::unique_ptr<FrameSource> openFrames(const std::string& path, base::Error* error) = 0;
    // Rewrites the movie's main picture and sound into a new MP4; false with the reason (cancelled included).
    virtual bool transcode(const std::string& input, const std::string& output, const ExportTarget& target,
                           bool indexAtFront, const std::function<bool()>& cancelled, base::Error* error) = 0;
    virtual std::unique_ptr<SoundSource> openSound(const std::string& path, int sampleRate, int channels,
                                                   base::Error* error) = 0;

protected:
    ~MediaBackend() = default;
};

// The module's back-end, loaded on first use; none, with the reason, when the module cannot be loaded.
MediaBackend* mediaBackend(base::Error* error);
// Loads the module at `path` (a file name alone is looked for where the system looks for libraries).
MediaBackend* loadMediaBackend(const std::string& path, base::Error* error);

}  // namespace velk::media::internal
