#pragma once
#include <functional>
#include <map>
#include <memory>
#include <string>

#include <velk/media/internal/AudioEncoder.hpp>
#include <velk/media/internal/InputFile.hpp>
#include <velk/media/internal/MediaBackend.hpp>
#include <velk/media/internal/Muxer.hpp>
#include <velk/media/internal/Scaler.hpp>
#include <velk/media/internal/VideoEncoder.hpp>

namespace velk::media::internal {

// Rewrites a movie's main picture and sound into a new MP4: the picture re-encoded to fit a size at a
// quality, the sound copied when MP4 can hold it (re-encoded to AAC otherwise).
class Transcoder {
public:
    using Target = ExportTarget;
    using CancelCheck = std::function<bool()>;

    Transcoder(std::string input, std::string output, Target target, bool indexAtFront);
    // False with the reason (cancelled included); a failed output file is removed.
    bool run(const CancelCheck& cancelled, base::Error* error);

private:
    struct Route {
        int output = -1;
        CodecContextPtr decoder;  // none when the packets are copied
        std::unique_ptr<VideoEncoder> video;
        std::unique_ptr<AudioEncoder> audio;
        std::int64_t lastFrameDuration = 0;  // in the encoder's time base
    };

    bool addVideo(int stream, base::Error* error);
    bool addAudio(int stream, base::Error* error);
    bool feed(int stream, Route& route, AVPacket* packet, base::Error* error);
    bool encodeFrame(int stream, Route& route, AVFrame* frame, base::Error* error);
    bool finishRoute(Route& route, base::Error* error);
    PacketSink sinkFor(Route& route, base::Error* error);

    std::string inputPath_;
    std::string outputPath_;
    Target target_;
    bool indexAtFront_;
    std::unique_ptr<InputFile> input_;
    std::unique_ptr<Muxer> muxer_;
    std::map<int, Route> routes_;
    Scaler scaler_;
};

}  // namespace velk::media::internal
