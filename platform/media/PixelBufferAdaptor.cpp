/*
 * Wraps each pixel buffer and its time in a video sample buffer and hands it to the input; the
 * pool is made once at the source size.
 */
#include <velk/media/PixelBufferAdaptor.hpp>

namespace velk::media {

PixelBufferAdaptor::PixelBufferAdaptor(std::shared_ptr<MovieWriterInput> input, int sourceWidth, int sourceHeight)
    : input_(std::move(input)), pool_(PixelBufferPool::create(sourceWidth, sourceHeight)) {}

bool PixelBufferAdaptor::append(std::shared_ptr<PixelBuffer> pixels, MediaTime presentationTime) {
    return input_->append(SampleBuffer::makeVideo(std::move(pixels), presentationTime));
}

}  // namespace velk::media
