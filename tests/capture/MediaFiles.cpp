/*
 * Writes small media files for the capture tests. writeTone records a generated tone through an
 * audio recorder while the manual loop's clock is advanced. writeMovie encodes single-colour
 * frames straight into an mp4 writer and blocks until the file is finished. On failure, the ASSERT
 * macros only return from the helper, and the caller keeps running.
 */
#include "MediaFiles.hpp"

#include <gtest/gtest.h>

#include <cstring>
#include <future>

#include <velk/media/AudioRecorder.hpp>
#include <velk/media/GeneratedAudioSource.hpp>
#include <velk/media/MovieWriter.hpp>
#include <velk/media/MovieWriterInput.hpp>
#include <velk/media/PixelBufferPool.hpp>

namespace velk::testing {

void writeTone(const std::string& path, double seconds, ManualMainLoop& loop) {
    auto recorder = media::AudioRecorder::create(path);
    ASSERT_TRUE(recorder);
    recorder->setAudioSource(media::GeneratedAudioSource::makeTone());
    ASSERT_TRUE(recorder->record());
    // The recording's length comes from advancing the manual clock, not from wall time.
    loop.advance(seconds);
    recorder->stop();
}

void writeMovie(const std::string& path, int frames) {
    constexpr int kWidth = 64, kHeight = 48;
    auto writer = media::MovieWriter::create(path, media::FileType::mp4);
    ASSERT_TRUE(writer);
    auto input = media::MovieWriterInput::makeVideo({.width = kWidth, .height = kHeight});
    writer->addInput(input);
    writer->startWriting();
    writer->startSession(media::MediaTime::zero());
    auto pool = media::PixelBufferPool::create(kWidth, kHeight);
    for (int i = 0; i < frames; ++i) {
        auto frame = pool->createPixelBuffer();
        for (int y = 0; y < kHeight; ++y) {
            // Rows are found through bytesPerRow, because a row can be longer than the width times
            // four bytes.
            auto* row = reinterpret_cast<std::uint32_t*>(frame->baseAddress() + y * frame->bytesPerRow());
            std::fill(row, row + kWidth, 0xff2050e0u);
        }
        // Frame i is stamped i/10 seconds, so 20 frames make a two-second movie.
        input->append(media::SampleBuffer::makeVideo(frame, media::MediaTime::make(i, 10)));
    }
    // finishWriting completes asynchronously. Waiting on the promise holds this function until the
    // completion runs, so the movie is finished when the function returns.
    std::promise<void> done;
    writer->finishWriting([&] { done.set_value(); });
    done.get_future().wait();
}

}  // namespace velk::testing
