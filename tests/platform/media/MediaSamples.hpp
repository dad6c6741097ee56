#pragma once
#include <memory>

#include <velk/media/PixelBufferPool.hpp>
#include <velk/media/SampleBuffer.hpp>

namespace velk::testing {

// A frame whose picture changes with `index` (scrolling lines of glyph-like marks, a moving bar, a
// gradient), so the encoder has real work.
std::shared_ptr<media::PixelBuffer> makeFrame(media::PixelBufferPool& pool, int index);

// `frames` samples of a tone (440 Hz unless said), mono 16-bit at `sampleRate`, starting at `seconds`.
std::shared_ptr<media::SampleBuffer> makeTone(double seconds, int frames, int sampleRate = 44100,
                                              double frequency = 440);

}  // namespace velk::testing
