#pragma once
// libav helpers shared by the media layer's sources; never included from a public header.
extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/audio_fifo.h>
#include <libavutil/channel_layout.h>
#include <libavutil/imgutils.h>
#include <libavutil/opt.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

#include <functional>
#include <memory>
#include <string>

#include <velk/base/Error.hpp>
#include <velk/media/MediaError.hpp>

namespace velk::media::internal {

struct FrameFree {
    void operator()(AVFrame* frame) const { av_frame_free(&frame); }
};
struct PacketFree {
    void operator()(AVPacket* packet) const { av_packet_free(&packet); }
};
struct CodecContextFree {
    void operator()(AVCodecContext* context) const { avcodec_free_context(&context); }
};

using FramePtr = std::unique_ptr<AVFrame, FrameFree>;
using PacketPtr = std::unique_ptr<AVPacket, PacketFree>;
using CodecContextPtr = std::unique_ptr<AVCodecContext, CodecContextFree>;

// Receives each encoded packet; false stops the encoding (the sink has set the error).
using PacketSink = std::function<bool(AVPacket* packet)>;

// Added to the level of what our codec and resampler contexts report, in place of a process-wide level, which is
// the host's: at libav's default level their errors show and their warnings and statistics do not.
constexpr int kLogLevelOffset = AV_LOG_INFO - AV_LOG_ERROR;

// A codec context that reports as kLogLevelOffset says; null when it cannot be made.
AVCodecContext* newCodecContext(const AVCodec* codec);

// libav's text for an error code.
std::string avErrorText(int code);

// Stores `what: <libav text>` in `error` when it is given; always returns false.
bool fail(base::Error* error, MediaErrorCode code, const std::string& what, int avCode = 0);

// Drains every packet the encoder has ready into the sink.
bool drainEncoder(AVCodecContext* encoder, const PacketSink& sink, base::Error* error);

}  // namespace velk::media::internal
