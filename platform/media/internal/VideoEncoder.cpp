/*
 * Opens libx264 for YUV 4:2:0 frames and feeds it through two preallocated frames used in turn.
 * Each submitted frame is held back until the next one arrives, so that its duration can be the
 * gap between their timestamps. That duration is recorded by pts in durations_ and copied onto the
 * packet the encoder later emits for that frame. finish sends the last held frame with a given or
 * remembered duration, flushes the encoder, and gives the final packet the duration of the last
 * frame.
 */
#include <velk/media/internal/VideoEncoder.hpp>

#include <algorithm>
#include <cmath>

namespace velk::media::internal {

std::unique_ptr<VideoEncoder> VideoEncoder::open(const VideoSettings& settings, base::Error* error) {
    const AVCodec* codec = avcodec_find_encoder_by_name("libx264");
    if (!codec) {
        fail(error, MediaErrorCode::encoderFailed, "This system's libavcodec has no H.264 encoder (libx264)");
        return nullptr;
    }
    std::unique_ptr<VideoEncoder> encoder(new VideoEncoder());
    encoder->context_.reset(newCodecContext(codec));
    AVCodecContext* context = encoder->context_.get();
    // Without a known rate, 30 frames per second is assumed.
    const double frameRate = settings.frameRate > 0 ? settings.frameRate : 30;
    context->width = settings.width;
    context->height = settings.height;
    context->pix_fmt = AV_PIX_FMT_YUV420P;
    context->time_base = kTimeBase;
    context->framerate = av_d2q(frameRate, 1000);
    // Example: 30 fps with a 2 s interval gives a keyframe every 60 frames, never fewer than 1.
    context->gop_size = std::max(1, static_cast<int>(std::lround(frameRate * settings.keyFrameIntervalSeconds)));
    // A negative thread count is raised to 0, which lets libavcodec choose.
    context->thread_count = std::max(0, settings.encoderThreads);
    context->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;  // MP4 keeps the parameter sets in its index
    // What the colour converter produces from screen pixels: limited range, the BT.601 matrix.
    context->color_range = AVCOL_RANGE_MPEG;
    context->colorspace = AVCOL_SPC_SMPTE170M;
    AVDictionary* options = nullptr;
    av_dict_set(&options, "preset", settings.preset.c_str(), 0);
    // A positive average bit rate wins; otherwise the quality becomes a constant-rate factor held
    // within x264's 0 to 51.
    if (settings.averageBitRate > 0) {
        context->bit_rate = settings.averageBitRate;
    } else {
        av_dict_set_int(&options, "crf", std::clamp(settings.quality, 0, 51), 0);
    }
    const int result = avcodec_open2(context, codec, &options);
    av_dict_free(&options);
    if (result < 0) {
        fail(error, MediaErrorCode::encoderFailed,
             "Could not open the H.264 encoder at " + std::to_string(settings.width) + "x" +
                 std::to_string(settings.height),
             result);
        return nullptr;
    }
    // Two frames at the final size: one being filled while the other is held.
    for (FramePtr& frame : encoder->frames_) {
        frame.reset(av_frame_alloc());
        frame->format = AV_PIX_FMT_YUV420P;
        frame->width = settings.width;
        frame->height = settings.height;
        if (av_frame_get_buffer(frame.get(), 0) < 0) {
            fail(error, MediaErrorCode::encoderFailed, "Out of memory for video frames");
            return nullptr;
        }
    }
    return encoder;
}

AVFrame* VideoEncoder::nextFrame() {
    AVFrame* frame = frames_[next_].get();
    // The encoder may still reference this frame's buffer; making it writable gives a fresh buffer
    // in that case, so new pixels never change a frame already sent.
    av_frame_make_writable(frame);
    return frame;
}

bool VideoEncoder::submit(std::int64_t pts, const PacketSink& sink, base::Error* error, bool* dropped) {
    if (dropped) *dropped = false;
    // Timestamps must rise. With 1000 held, 1000 or 900 is dropped and reported through dropped.
    if (holding_ && pts <= heldPts_) {
        if (dropped) *dropped = true;
        return true;
    }
    // The held frame lasts until this one: held 1000, new 1033 gives 33.
    if (holding_ && !encodeHeld(pts - heldPts_, sink, error)) return false;
    frames_[next_]->pts = pts;
    heldPts_ = pts;
    holding_ = true;
    // The slot just filled becomes the held one, and the other slot is filled next.
    next_ = 1 - next_;
    ++submitted_;
    return true;
}

bool VideoEncoder::encodeHeld(std::int64_t duration, const PacketSink& sink, base::Error* error) {
    AVFrame* held = frames_[1 - next_].get();
    // Looked up by pts in drain, since the encoder may emit packets in a different order.
    durations_[held->pts] = duration;
    lastDuration_ = duration;
    holding_ = false;
    const int result = avcodec_send_frame(context_.get(), held);
    if (result < 0) return fail(error, MediaErrorCode::encoderFailed, "The H.264 encoder refused a frame", result);
    return drain(sink, error, false);
}

bool VideoEncoder::finish(std::int64_t lastDuration, const PacketSink& sink, base::Error* error) {
    if (holding_) {
        std::int64_t duration = lastDuration > 0 ? lastDuration : lastDuration_;
        // Last fallback: one frame period at the encoder's rate, expressed in kTimeBase.
        if (duration <= 0) duration = av_rescale_q(1, av_inv_q(context_->framerate), kTimeBase);
        if (!encodeHeld(duration, sink, error)) return false;
    }
    const int result = avcodec_send_frame(context_.get(), nullptr);
    // AVERROR_EOF means the encoder was already flushed, which is accepted.
    if (result < 0 && result != AVERROR_EOF) {
        return fail(error, MediaErrorCode::encoderFailed, "The H.264 encoder could not finish", result);
    }
    return drain(sink, error, true);
}

bool VideoEncoder::drain(const PacketSink& sink, base::Error* error, bool last) {
    // MP4 times a sample by the step to the next one in decode order, and the very last sample by its
    // duration: that one must therefore last as long as the last frame shown, whichever frame it holds.
    PacketPtr held;
    const bool drained = drainEncoder(context_.get(), [&](AVPacket* packet) {
        auto found = durations_.find(packet->pts);
        if (found != durations_.end()) {
            packet->duration = found->second;
            durations_.erase(found);
        }
        // Before the flush, packets go straight to the sink.
        if (!last) return sink(packet);
        // During the flush each packet is held one step, so the last one is known and can take
        // lastDuration_.
        if (held && !sink(held.get())) return false;
        held.reset(av_packet_clone(packet));
        return true;
    }, error);
    if (!drained) return false;
    if (!held) return true;
    held->duration = lastDuration_;
    return sink(held.get());
}

}  // namespace velk::media::internal
