#pragma once
#include <array>
#include <cstdint>
#include <map>
#include <memory>

#include <velk/media/VideoSettings.hpp>
#include <velk/media/internal/Libav.hpp>

namespace velk::media::internal {

// H.264 through libx264. Each frame is held back until the next one arrives, so every
// packet leaves with its real duration; the last frame keeps the length it is given at finish().
class VideoEncoder {
public:
    static constexpr AVRational kTimeBase{1, 90000};

    // settings.width and height must already be even.
    static std::unique_ptr<VideoEncoder> open(const VideoSettings& settings, base::Error* error);

    const AVCodecContext* context() const { return context_.get(); }
    int width() const { return context_->width; }
    int height() const { return context_->height; }

    // The frame to fill next: writable YUV 4:2:0 at the encoder's size.
    AVFrame* nextFrame();
    // Queues the frame filled last at `pts` (kTimeBase); false when pts does not move forward
    // (the frame is dropped) or the encoder fails.
    bool submit(std::int64_t pts, const PacketSink& sink, base::Error* error, bool* dropped = nullptr);
    // Encodes the held frame, lasting `lastDuration` (or as long as the one before it when 0), and drains.
    bool finish(std::int64_t lastDuration, const PacketSink& sink, base::Error* error);

    std::int64_t frameCount() const { return submitted_; }

private:
    VideoEncoder() = default;
    bool encodeHeld(std::int64_t duration, const PacketSink& sink, base::Error* error);
    // Passes on the encoder's packets, each lasting as long as its frame is shown.
    bool drain(const PacketSink& sink, base::Error* error, bool last);

    CodecContextPtr context_;
    std::array<FramePtr, 2> frames_;
    int next_ = 0;
    bool holding_ = false;
    std::int64_t heldPts_ = 0;
    std::int64_t lastDuration_ = 0;
    std::int64_t submitted_ = 0;
    std::map<std::int64_t, std::int64_t> durations_;
};

}  // namespace velk::media::internal
