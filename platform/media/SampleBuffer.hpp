#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include <velk/media/MediaTime.hpp>
#include <velk/media/MediaType.hpp>
#include <velk/media/PixelBuffer.hpp>

namespace velk::media {

// One timed piece of media: a video frame (a pixel buffer) or a run of audio samples
// (signed 16-bit, channels interleaved). Immutable once made, so it can cross queues.
class SampleBuffer {
public:
    static std::shared_ptr<SampleBuffer> makeVideo(std::shared_ptr<PixelBuffer> pixels, MediaTime presentationTime,
                                                   MediaTime duration = MediaTime::invalid());
    static std::shared_ptr<SampleBuffer> makeAudio(std::vector<std::int16_t> samples, int sampleRate, int channels,
                                                   MediaTime presentationTime);

    MediaType mediaType() const { return type_; }
    MediaTime presentationTimeStamp() const { return presentationTime_; }
    // A video frame's length when its maker knows it; an audio run's length from its sample count.
    MediaTime duration() const;
    // False for a buffer that carries nothing (no pixels, no samples, or no valid time).
    bool dataIsReady() const;

    const std::shared_ptr<PixelBuffer>& imageBuffer() const { return pixels_; }
    const std::vector<std::int16_t>& samples() const { return samples_; }
    int sampleRate() const { return sampleRate_; }
    int channelCount() const { return channels_; }
    // Samples per channel.
    std::int64_t frameCount() const;

private:
    SampleBuffer() = default;

    MediaType type_ = MediaType::video;
    MediaTime presentationTime_;
    MediaTime duration_;
    std::shared_ptr<PixelBuffer> pixels_;
    std::vector<std::int16_t> samples_;
    int sampleRate_ = 0;
    int channels_ = 0;
};

}  // namespace velk::media
