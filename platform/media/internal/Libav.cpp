/*
 * Small libav helpers: codec contexts created with a lowered log level, error text, error
 * reporting, and draining an encoder into a packet sink.
 */
#include <velk/media/internal/Libav.hpp>

namespace velk::media::internal {

AVCodecContext* newCodecContext(const AVCodec* codec) {
    AVCodecContext* context = avcodec_alloc_context3(codec);
    if (context) context->log_level_offset = kLogLevelOffset;
    return context;
}

std::string avErrorText(int code) {
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(code, text, sizeof text);
    return text;
}

bool fail(base::Error* error, MediaErrorCode code, const std::string& what, int avCode) {
    if (error) *error = mediaError(code, avCode ? what + ": " + avErrorText(avCode) : what);
    return false;
}

bool drainEncoder(AVCodecContext* encoder, const PacketSink& sink, base::Error* error) {
    PacketPtr packet(av_packet_alloc());
    for (;;) {
        const int result = avcodec_receive_packet(encoder, packet.get());
        // EAGAIN means the encoder wants more input, and EOF that it is fully flushed. Either one
        // ends the drain successfully.
        if (result == AVERROR(EAGAIN) || result == AVERROR_EOF) return true;
        if (result < 0) return fail(error, MediaErrorCode::encoderFailed, "The encoder failed", result);
        const bool kept = sink(packet.get());
        // The packet is unreferenced after each sink call, so a sink that keeps data must take its
        // own reference.
        av_packet_unref(packet.get());
        if (!kept) return false;
    }
}

}  // namespace velk::media::internal
