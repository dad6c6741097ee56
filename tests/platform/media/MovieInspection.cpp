#include "MovieInspection.hpp"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

#include <cstdio>
#include <cstring>
#include <map>
#include <memory>

namespace velk::testing {

namespace {

// Top-level boxes in file order: is the index ahead of the media?
bool indexBeforeMedia(const std::string& path) {
    std::unique_ptr<FILE, int (*)(FILE*)> file(std::fopen(path.c_str(), "rb"), &std::fclose);
    if (!file) return false;
    long moov = -1, mdat = -1;
    for (long offset = 0;;) {
        unsigned char header[16];
        if (std::fseek(file.get(), offset, SEEK_SET) != 0 || std::fread(header, 1, 8, file.get()) != 8) break;
        std::uint64_t size = (std::uint64_t(header[0]) << 24) | (header[1] << 16) | (header[2] << 8) | header[3];
        if (size == 1) {
            if (std::fread(header + 8, 1, 8, file.get()) != 8) break;
            size = 0;
            for (int i = 8; i < 16; ++i) size = size << 8 | header[i];
        }
        if (std::memcmp(header + 4, "moov", 4) == 0) moov = offset;
        if (std::memcmp(header + 4, "mdat", 4) == 0) mdat = offset;
        if (size < 8) break;
        offset += static_cast<long>(size);
    }
    return moov >= 0 && mdat >= 0 && moov < mdat;
}

struct Decoder {
    AVCodecContext* context = nullptr;
    TrackInspection track;

    ~Decoder() { avcodec_free_context(&context); }

    void drain(AVFrame* frame) {
        while (avcodec_receive_frame(context, frame) == 0) {
            track.decodedFrames += context->codec_type == AVMEDIA_TYPE_AUDIO ? frame->nb_samples : 1;
            av_frame_unref(frame);
        }
    }
};

}  // namespace

MovieInspection inspectMovie(const std::string& path) {
    MovieInspection result;
    AVFormatContext* format = nullptr;
    if (avformat_open_input(&format, path.c_str(), nullptr, nullptr) < 0) return result;
    std::unique_ptr<AVFormatContext*, void (*)(AVFormatContext**)> closer(&format, &avformat_close_input);
    if (avformat_find_stream_info(format, nullptr) < 0) return result;
    result.readable = true;
    result.duration = format->duration > 0 ? format->duration / double(AV_TIME_BASE) : 0;
    result.indexAtFront = indexBeforeMedia(path);

    std::map<int, Decoder> decoders;
    for (unsigned i = 0; i < format->nb_streams; ++i) {
        const AVCodecParameters* parameters = format->streams[i]->codecpar;
        if (parameters->codec_type != AVMEDIA_TYPE_VIDEO && parameters->codec_type != AVMEDIA_TYPE_AUDIO) continue;
        const AVCodec* codec = avcodec_find_decoder(parameters->codec_id);
        if (!codec) continue;
        Decoder& decoder = decoders[static_cast<int>(i)];
        decoder.context = avcodec_alloc_context3(codec);
        avcodec_parameters_to_context(decoder.context, parameters);
        avcodec_open2(decoder.context, codec, nullptr);
        decoder.track.codec = avcodec_get_name(parameters->codec_id);
        decoder.track.width = parameters->width;
        decoder.track.height = parameters->height;
        decoder.track.sampleRate = parameters->sample_rate;
        decoder.track.channels = parameters->ch_layout.nb_channels;
        if (format->streams[i]->duration > 0) {
            decoder.track.duration = format->streams[i]->duration * av_q2d(format->streams[i]->time_base);
        }
    }

    AVPacket* packet = av_packet_alloc();
    AVFrame* frame = av_frame_alloc();
    while (av_read_frame(format, packet) >= 0) {
        auto found = decoders.find(packet->stream_index);
        if (found != decoders.end()) {
            Decoder& decoder = found->second;
            if (avcodec_send_packet(decoder.context, packet) == 0) decoder.drain(frame);
        }
        av_packet_unref(packet);
    }
    for (auto& [index, decoder] : decoders) {
        avcodec_send_packet(decoder.context, nullptr);
        decoder.drain(frame);
        auto& slot = decoder.context->codec_type == AVMEDIA_TYPE_VIDEO ? result.video : result.audio;
        if (!slot) slot = decoder.track;
    }
    av_frame_free(&frame);
    av_packet_free(&packet);
    return result;
}

}  // namespace velk::testing
