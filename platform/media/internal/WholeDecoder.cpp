// Decodes a whole media file inside the media module, for MediaProbe.
#include <velk/media/internal/WholeDecoder.hpp>

#include <cmath>

#include <velk/media/internal/InputFile.hpp>

namespace velk::media::internal {
namespace {

// The stream index stays -1 until openTrack sets it; track is filled from the stream's parameters
// and counts decoded units as they come out.
struct TrackDecoder {
    int stream = -1;
    CodecContextPtr decoder;
    MediaProbe::Track track;

    void drain(AVFrame* frame) {
        while (avcodec_receive_frame(decoder.get(), frame) == 0) {
            // An audio frame adds its sample count and a video frame adds one; for example, a
            // 1024-sample audio frame adds 1024.
            track.decodedFrames += decoder->codec_type == AVMEDIA_TYPE_AUDIO ? frame->nb_samples : 1;
            // The frame is unreferenced so the next receive can reuse the same frame.
            av_frame_unref(frame);
        }
    }
};

// The decoder and description of the file's main track of that kind; none without such a track.
std::optional<TrackDecoder> openTrack(const InputFile& file, AVMediaType type, base::Error* error,
                                      bool* failed) {
    const int stream = file.bestStream(type);
    // No track of this kind gives an empty result and leaves failed untouched; a decoder that will
    // not open sets failed instead.
    if (stream < 0) return std::nullopt;
    TrackDecoder track{stream, file.openDecoder(stream, error), {}};
    if (!track.decoder) {
        *failed = true;
        return std::nullopt;
    }
    const AVStream* info = file.stream(stream);
    const AVCodecParameters* parameters = info->codecpar;
    track.track.codec = avcodec_get_name(parameters->codec_id);
    track.track.width = parameters->width;
    track.track.height = parameters->height;
    track.track.sampleRate = parameters->sample_rate;
    track.track.channels = parameters->ch_layout.nb_channels;
    // The duration is in the stream's time base: 900000 ticks at 1/90000 gives 10 seconds. An
    // unknown or zero duration leaves the field as it was.
    if (info->duration > 0) track.track.duration = info->duration * av_q2d(info->time_base);
    return track;
}

}  // namespace

bool decodeWhole(const std::string& path, MediaProbe* probe, base::Error* error) {
    const auto file = InputFile::open(path, error);
    if (!file) return false;
    bool failed = false;
    std::optional<TrackDecoder> video = openTrack(*file, AVMEDIA_TYPE_VIDEO, error, &failed);
    std::optional<TrackDecoder> audio = openTrack(*file, AVMEDIA_TYPE_AUDIO, error, &failed);
    // Both tracks are opened before failed is checked, so error holds whichever open failed last.
    if (failed) return false;

    const PacketPtr packet(av_packet_alloc());
    const FramePtr frame(av_frame_alloc());
    // Reading stops at end of file and on a read error alike; neither case is reported.
    while (av_read_frame(file->context(), packet.get()) >= 0) {
        for (auto* track : {&video, &audio}) {
            // Packets from other streams, and packets the decoder rejects, are skipped without
            // stopping the read.
            if (*track && (*track)->stream == packet->stream_index &&
                avcodec_send_packet((*track)->decoder.get(), packet.get()) == 0) {
                (*track)->drain(frame.get());
            }
        }
        // The packet is released before av_read_frame refills it.
        av_packet_unref(packet.get());
    }
    const double seconds = file->durationSeconds();
    // A duration that is not finite is stored as 0.
    probe->duration = std::isfinite(seconds) ? seconds : 0;
    for (auto [track, slot] : {std::pair{&video, &probe->video}, std::pair{&audio, &probe->audio}}) {
        if (!*track) continue;
        // A null packet puts the decoder into draining mode, so any frames still held inside it
        // are counted before the track is copied into the probe.
        avcodec_send_packet((*track)->decoder.get(), nullptr);
        (*track)->drain(frame.get());
        *slot = (*track)->track;
    }
    return true;
}

}  // namespace velk::media::internal
