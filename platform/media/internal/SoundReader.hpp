#pragma once
#include <memory>
#include <string>
#include <vector>

#include <velk/media/internal/InputFile.hpp>
#include <velk/media/internal/MediaBackend.hpp>

namespace velk::media::internal {

// Decodes a file's main sound track into interleaved 16-bit samples at a chosen rate and channel count.
class SoundReader final : public SoundSource {
public:
    static std::unique_ptr<SoundReader> open(const std::string& path, int sampleRate, int channels,
                                             base::Error* error);
    ~SoundReader() override;

    bool seek(double seconds) override;
    std::int64_t read(std::int16_t* samples, std::int64_t frames) override;

private:
    SoundReader() = default;
    bool resetResampler();
    // Decodes and converts the next run of samples into `pending_`; false at the end or on a broken file.
    bool decodeMore();
    void convert(const AVFrame* frame);

    std::unique_ptr<InputFile> input_;
    CodecContextPtr decoder_;
    SwrContext* resampler_ = nullptr;
    FramePtr frame_;
    int stream_ = -1;
    int sampleRate_ = 0;
    int channels_ = 0;
    std::vector<std::int16_t> pending_;
    std::size_t consumed_ = 0;  // samples of pending_ already read
    double trimUntil_ = -1;     // after a seek: what starts before this time is dropped
    bool ended_ = false;
    bool broken_ = false;
};

}  // namespace velk::media::internal
