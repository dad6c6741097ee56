/*
 * Builds synthetic test media: video frames whose picture depends on the frame index, and blocks
 * of a mono 16-bit sine tone, each stamped with its time. The frames change enough from one to the
 * next that the encoder has real work, and the tone blocks join without a jump when their start
 * times follow each other.
 */
#include "MediaSamples.hpp"

#include <cmath>
#include <numbers>
#include <cstring>
#include <vector>

namespace velk::testing {

std::shared_ptr<media::PixelBuffer> makeFrame(media::PixelBufferPool& pool, int index) {
    auto frame = pool.createPixelBuffer();
    const int width = frame->width(), height = frame->height();
    for (int y = 0; y < height; ++y) {
        // Rows are reached through bytesPerRow, which can exceed width times four; each pixel is
        // one 32-bit word.
        auto* row = reinterpret_cast<std::uint32_t*>(frame->baseAddress() + y * frame->bytesPerRow());
        // Rows come in bands of 16, ten rows of marks and six empty, and adding index shifts the
        // bands up one pixel each frame.
        const int line = (y + index) / 16;  // lines of "text" scrolling up one pixel a frame
        const bool textRow = (y + index) % 16 < 10;
        for (int x = 0; x < width; ++x) {
            // The bar is width/8 wide; adding index*4 moves it 4 pixels to the left each frame,
            // wrapping at the edge.
            const bool bar = (x + index * 4) % width < width / 8;
            // The shift keeps the product's top three bits, so glyph is 0 to 7 and glyph < 3
            // darkens 3 of 8 cells; x/3 makes each mark three pixels wide.
            const std::uint32_t glyph = (static_cast<std::uint32_t>(line * 7919 + x / 3) * 2654435761u) >> 29;
            // The shade grows from 0 on the top row towards 255 at the bottom.
            const std::uint32_t shade = (255u * y / height) & 0xff;
            std::uint32_t pixel = 0xff000000u | shade << 16 | shade << 8 | 0xf0u;
            if (textRow && glyph < 3) pixel = 0xff202020u;
            row[x] = bar ? 0xffff3b30u : pixel;
        }
    }
    return frame;
}

std::shared_ptr<media::SampleBuffer> makeTone(double seconds, int frames, int sampleRate, double frequency) {
    std::vector<std::int16_t> samples(static_cast<std::size_t>(frames));
    const double start = seconds * sampleRate;
    for (int i = 0; i < frames; ++i) {
        // The phase counts from the block's absolute start, so consecutive blocks continue one
        // wave: makeTone(1024/44100.0, 1024) begins at sample 1024. Amplitude 8000 stays well
        // inside the 16-bit range.
        samples[i] = static_cast<std::int16_t>(8000 * std::sin(2 * std::numbers::pi * frequency * (start + i) / sampleRate));
    }
    // The timestamp's timescale is the sample rate, so a start on a sample boundary is exact.
    return media::SampleBuffer::makeAudio(std::move(samples), sampleRate, 1,
                                          media::MediaTime::withSeconds(seconds, sampleRate));
}

}  // namespace velk::testing
