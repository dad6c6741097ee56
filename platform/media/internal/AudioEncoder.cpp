/*
 * Encodes sound to AAC with libavcodec. open sets up a float planar encoder; push converts
 * incoming samples through a resampler that is rebuilt only when the input's format, rate or
 * layout changes, and queues the result in a FIFO. encodeQueued cuts the FIFO into frames of the
 * encoder's frame size, stamps each with a running sample count and sends it to the encoder.
 * pushSilence queues zeros the same way, and finish flushes the resampler, sends the short last
 * frame and drains the encoder.
 */
#include <velk/media/internal/AudioEncoder.hpp>

#include <algorithm>
#include <vector>

namespace velk::media::internal {

std::unique_ptr<AudioEncoder> AudioEncoder::open(const AudioSettings& settings, base::Error* error) {
    const AVCodec* codec = avcodec_find_encoder(AV_CODEC_ID_AAC);
    if (!codec) {
        fail(error, MediaErrorCode::encoderFailed, "This system's libavcodec has no AAC encoder");
        return nullptr;
    }
    // The constructor is private, hence new rather than make_unique.
    std::unique_ptr<AudioEncoder> encoder(new AudioEncoder());
    encoder->context_.reset(newCodecContext(codec));
    AVCodecContext* context = encoder->context_.get();
    context->sample_fmt = AV_SAMPLE_FMT_FLTP;
    context->sample_rate = settings.sampleRate;
    // Channels are clamped to mono or stereo: 0 gives 1, and 6 gives 2.
    av_channel_layout_default(&context->ch_layout, std::clamp(settings.channels, 1, 2));
    context->bit_rate = settings.bitRate;
    // One tick per sample, so a frame of 1024 samples advances pts by 1024.
    context->time_base = AVRational{1, settings.sampleRate};
    // Asks the encoder to put its setup data in the context's extradata for the container, rather
    // than in the packets.
    context->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    const int result = avcodec_open2(context, codec, nullptr);
    if (result < 0) {
        fail(error, MediaErrorCode::encoderFailed,
             "Could not open the AAC encoder at " + std::to_string(settings.sampleRate) + " Hz", result);
        return nullptr;
    }
    // The FIFO starts sized for one encoder frame.
    encoder->fifo_ = av_audio_fifo_alloc(context->sample_fmt, context->ch_layout.nb_channels, context->frame_size);
    encoder->frame_.reset(av_frame_alloc());
    // Returning here destroys the encoder, and its destructor frees whichever of these was
    // allocated.
    if (!encoder->fifo_ || !encoder->frame_) {
        fail(error, MediaErrorCode::encoderFailed, "Out of memory for audio frames");
        return nullptr;
    }
    return encoder;
}

AudioEncoder::~AudioEncoder() {
    swr_free(&resampler_);
    av_channel_layout_uninit(&inLayout_);
    if (fifo_) av_audio_fifo_free(fifo_);
}

bool AudioEncoder::configureResampler(AVSampleFormat format, int sampleRate, const AVChannelLayout& layout,
                                      base::Error* error) {
    // av_channel_layout_compare returns 0 for equal layouts, so a repeat of the same input keeps
    // the current resampler.
    if (resampler_ && format == inFormat_ && sampleRate == inRate_ && !av_channel_layout_compare(&layout, &inLayout_)) {
        return true;
    }
    swr_free(&resampler_);
    int result = swr_alloc_set_opts2(&resampler_, &context_->ch_layout, context_->sample_fmt, context_->sample_rate,
                                     const_cast<AVChannelLayout*>(&layout), format, sampleRate, kLogLevelOffset, nullptr);
    if (result >= 0) result = swr_init(resampler_);
    if (result < 0) return fail(error, MediaErrorCode::encoderFailed, "Could not convert the sound", result);
    inFormat_ = format;
    inRate_ = sampleRate;
    av_channel_layout_uninit(&inLayout_);
    av_channel_layout_copy(&inLayout_, &layout);
    return true;
}

bool AudioEncoder::queueConverted(const std::uint8_t* const* data, int frames, base::Error* error) {
    // The most output samples that `frames` input samples, plus what the resampler holds back, can
    // give. With null data and 0 frames, as finish passes, it is only the held-back tail.
    const int capacity = swr_get_out_samples(resampler_, frames);
    if (capacity <= 0) return true;
    uint8_t** converted = nullptr;
    int result = av_samples_alloc_array_and_samples(&converted, nullptr, context_->ch_layout.nb_channels, capacity,
                                                    context_->sample_fmt, 0);
    if (result < 0) return fail(error, MediaErrorCode::encoderFailed, "Out of memory for sound", result);
    // Returns the samples actually produced, which may be fewer than capacity.
    result = swr_convert(resampler_, converted, capacity, const_cast<const uint8_t**>(data), frames);
    if (result > 0) {
        av_audio_fifo_write(fifo_, reinterpret_cast<void**>(converted), result);
        // queued_ counts every sample written to the FIFO, so position() runs ahead of pts by what
        // still waits in the FIFO.
        queued_ += result;
    }
    // Frees the sample buffer and then the pointer array, on both the success and the failure
    // path.
    av_freep(&converted[0]);
    av_freep(&converted);
    if (result < 0) return fail(error, MediaErrorCode::encoderFailed, "Could not convert the sound", result);
    return true;
}

bool AudioEncoder::push(const std::uint8_t* const* data, int frames, AVSampleFormat format, int sampleRate,
                        const AVChannelLayout& layout, const PacketSink& sink, base::Error* error) {
    if (!configureResampler(format, sampleRate, layout, error)) return false;
    if (!queueConverted(data, frames, error)) return false;
    return encodeQueued(false, sink, error);
}

bool AudioEncoder::pushSilence(std::int64_t frames, const PacketSink& sink, base::Error* error) {
    const int channels = context_->ch_layout.nb_channels;
    // One frame of zeros, shared by every plane, since in planar float each channel has its own
    // plane.
    std::vector<float> silence(static_cast<std::size_t>(context_->frame_size), 0.0f);
    std::vector<void*> planes(static_cast<std::size_t>(channels), silence.data());
    while (frames > 0) {
        // For example, 2500 frames at a frame size of 1024 are written as 1024, 1024 and 452. The
        // last 452 stay queued until more sound or finish comes.
        const int count = static_cast<int>(std::min<std::int64_t>(frames, context_->frame_size));
        av_audio_fifo_write(fifo_, planes.data(), count);
        queued_ += count;
        frames -= count;
        if (!encodeQueued(false, sink, error)) return false;
    }
    return true;
}

bool AudioEncoder::encodeQueued(bool all, const PacketSink& sink, base::Error* error) {
    const int frameSize = context_->frame_size;
    // Without `all`, only whole frames leave the FIFO; with it, a short last frame leaves too.
    while (av_audio_fifo_size(fifo_) >= frameSize || (all && av_audio_fifo_size(fifo_) > 0)) {
        AVFrame* frame = frame_.get();
        // Each frame gets a fresh buffer, as the encoder may still reference the one sent before.
        av_frame_unref(frame);
        frame->nb_samples = std::min(av_audio_fifo_size(fifo_), frameSize);
        frame->format = context_->sample_fmt;
        frame->sample_rate = context_->sample_rate;
        av_channel_layout_copy(&frame->ch_layout, &context_->ch_layout);
        int result = av_frame_get_buffer(frame, 0);
        if (result < 0) return fail(error, MediaErrorCode::encoderFailed, "Out of memory for sound", result);
        av_audio_fifo_read(fifo_, reinterpret_cast<void**>(frame->data), frame->nb_samples);
        // pts counts output samples from 0, in the 1/sampleRate time base.
        frame->pts = nextPts_;
        nextPts_ += frame->nb_samples;
        result = avcodec_send_frame(context_.get(), frame);
        if (result < 0) return fail(error, MediaErrorCode::encoderFailed, "The AAC encoder refused the sound", result);
        if (!drainEncoder(context_.get(), sink, error)) return false;
    }
    return true;
}

bool AudioEncoder::finish(const PacketSink& sink, base::Error* error) {
    // Without a resampler nothing was ever pushed, only silence, so there is nothing held back to
    // flush.
    if (resampler_ && !queueConverted(nullptr, 0, error)) return false;
    if (!encodeQueued(true, sink, error)) return false;
    // A null frame starts the flush. AVERROR_EOF, the answer when the encoder is already flushing,
    // is not treated as a failure.
    const int result = avcodec_send_frame(context_.get(), nullptr);
    if (result < 0 && result != AVERROR_EOF) {
        return fail(error, MediaErrorCode::encoderFailed, "The AAC encoder could not finish", result);
    }
    return drainEncoder(context_.get(), sink, error);
}

}  // namespace velk::media::internal
