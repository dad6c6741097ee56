#pragma once
#include <memory>

#include <velk/media/MediaTime.hpp>
#include <velk/media/MovieWriterInput.hpp>
#include <velk/media/PixelBufferPool.hpp>

namespace velk::media {

// Feeds pixel buffers with their times to a video input, and lends out buffers of the source size.
class PixelBufferAdaptor {
public:
    PixelBufferAdaptor(std::shared_ptr<MovieWriterInput> input, int sourceWidth, int sourceHeight);

    const std::shared_ptr<MovieWriterInput>& input() const { return input_; }
    const std::shared_ptr<PixelBufferPool>& pixelBufferPool() const { return pool_; }
    // As the input's append; the buffer is held until it has been encoded.
    bool append(std::shared_ptr<PixelBuffer> pixels, MediaTime presentationTime);

private:
    std::shared_ptr<MovieWriterInput> input_;
    std::shared_ptr<PixelBufferPool> pool_;
};

}  // namespace velk::media
