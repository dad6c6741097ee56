#pragma once
#include <memory>
#include <string>

#include <velk/media/internal/Libav.hpp>

namespace velk::media::internal {

// An MP4-family file being written: streams, header, interleaved packets, trailer.
// Destroyed before finish(), it removes the half-written file, which no player could open.
class Muxer {
public:
    // format: "mp4", or "ipod" for an .m4a sound file.
    static std::unique_ptr<Muxer> create(const std::string& path, const char* format, base::Error* error);
    ~Muxer();
    Muxer(const Muxer&) = delete;
    Muxer& operator=(const Muxer&) = delete;

    // Whether the container can hold this codec's packets as they are.
    bool canHold(AVCodecID codec) const;
    // Stream index for packets of an opened encoder.
    int addStream(const AVCodecContext* encoder);
    // Stream index for packets copied unchanged from another file.
    int addStream(const AVCodecParameters* parameters, AVRational timeBase);

    // Opens the file and writes the header; indexAtFront moves the index before the media on finish.
    bool begin(bool indexAtFront, base::Error* error);
    // Writes one packet whose times are in timeBase; the packet is emptied.
    bool write(AVPacket* packet, int stream, AVRational timeBase, base::Error* error);
    // Writes the trailer (the index) and closes the file.
    bool finish(base::Error* error);

    const std::string& path() const { return path_; }

private:
    Muxer() = default;
    bool moveIndexFirst(base::Error* error) const;

    AVFormatContext* context_ = nullptr;
    std::string path_;
    bool indexAtFront_ = false;
    bool opened_ = false;
    bool finished_ = false;
};

}  // namespace velk::media::internal
