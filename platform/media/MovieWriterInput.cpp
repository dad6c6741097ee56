/*
 * Builds inputs of one media type and forwards their readiness, appends and finishing to the
 * writer they were added to, by track index. An input not yet added, or whose writer is gone,
 * reports not ready and refuses buffers.
 */
#include <velk/media/MovieWriterInput.hpp>

#include <velk/media/MovieWriter.hpp>

namespace velk::media {

std::shared_ptr<MovieWriterInput> MovieWriterInput::makeVideo(VideoSettings settings) {
    std::shared_ptr<MovieWriterInput> input(new MovieWriterInput(MediaType::video));
    input->video_ = std::move(settings);
    return input;
}

std::shared_ptr<MovieWriterInput> MovieWriterInput::makeAudio(AudioSettings settings) {
    std::shared_ptr<MovieWriterInput> input(new MovieWriterInput(MediaType::audio));
    input->audio_ = settings;
    return input;
}

bool MovieWriterInput::isReadyForMoreMediaData() const {
    // The weak link means an input never keeps its writer alive.
    auto writer = writer_.lock();
    return writer && writer->isReady(track_);
}

bool MovieWriterInput::append(const std::shared_ptr<SampleBuffer>& buffer) {
    auto writer = writer_.lock();
    return writer && writer->append(track_, buffer);
}

void MovieWriterInput::markAsFinished() {
    if (auto writer = writer_.lock()) writer->markAsFinished(track_);
}

}  // namespace velk::media
