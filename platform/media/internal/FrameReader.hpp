#pragma once
#include <memory>
#include <string>

#include <velk/media/internal/InputFile.hpp>
#include <velk/media/internal/MediaBackend.hpp>
#include <velk/media/internal/Scaler.hpp>

namespace velk::media::internal {

// Decodes the picture shown at a given time of a movie, keeping its place so that moving forward
// bit by bit (playback) decodes only the frames in between.
class FrameReader final : public FrameSource {
public:
    static std::unique_ptr<FrameReader> open(const std::string& path, base::Error* error);

    // The frame on screen at `seconds` (the last one starting at or before it).
    const Picture* frameAt(double seconds) override;

private:
    FrameReader() = default;
    bool seek(double seconds);
    // Decodes the next frame into `next_`; false at the end.
    bool decodeNext();
    bool show(const AVFrame* frame);

    std::unique_ptr<InputFile> input_;
    CodecContextPtr decoder_;
    int stream_ = -1;
    AVRational timeBase_{};
    Scaler scaler_;
    FramePtr next_;
    bool hasNext_ = false;
    double nextTime_ = 0;
    Picture shown_;
    bool showing_ = false;
    double shownTime_ = -1;
};

}  // namespace velk::media::internal
