#pragma once
#include <cstdint>
#include <memory>

#include <velk/media/AudioSettings.hpp>
#include <velk/media/internal/Libav.hpp>

namespace velk::media::internal {

// AAC through libavcodec's own encoder. Takes samples of any rate, layout and format, converts
// them, and encodes them in the encoder's frame size; times count samples at the output rate.
class AudioEncoder {
public:
    static std::unique_ptr<AudioEncoder> open(const AudioSettings& settings, base::Error* error);
    ~AudioEncoder();
    AudioEncoder(const AudioEncoder&) = delete;
    AudioEncoder& operator=(const AudioEncoder&) = delete;

    const AVCodecContext* context() const { return context_.get(); }
    AVRational timeBase() const { return context_->time_base; }
    int sampleRate() const { return context_->sample_rate; }

    bool push(const std::uint8_t* const* data, int frames, AVSampleFormat format, int sampleRate,
              const AVChannelLayout& layout, const PacketSink& sink, base::Error* error);
    // Silence at the output rate, to keep later sound in step with the picture across a gap.
    bool pushSilence(std::int64_t frames, const PacketSink& sink, base::Error* error);
    // Output samples queued so far, silence included.
    std::int64_t position() const { return queued_; }
    // Encodes what is left (a short last frame included) and drains the encoder.
    bool finish(const PacketSink& sink, base::Error* error);

private:
    AudioEncoder() = default;
    bool configureResampler(AVSampleFormat format, int sampleRate, const AVChannelLayout& layout, base::Error* error);
    bool queueConverted(const std::uint8_t* const* data, int frames, base::Error* error);
    bool encodeQueued(bool all, const PacketSink& sink, base::Error* error);

    CodecContextPtr context_;
    SwrContext* resampler_ = nullptr;
    AVSampleFormat inFormat_ = AV_SAMPLE_FMT_NONE;
    int inRate_ = 0;
    AVChannelLayout inLayout_{};
    AVAudioFifo* fifo_ = nullptr;
    FramePtr frame_;
    std::int64_t queued_ = 0;
    std::int64_t nextPts_ = 0;
};

}  // namespace velk::media::internal
