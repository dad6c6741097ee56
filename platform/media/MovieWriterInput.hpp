#pragma once
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>

#include <velk/media/AudioSettings.hpp>
#include <velk/media/MediaType.hpp>
#include <velk/media/SampleBuffer.hpp>
#include <velk/media/VideoSettings.hpp>

namespace velk::media {

class MovieWriter;

// One track of a movie being written. Thread-safe: buffers may come from any thread.
class MovieWriterInput {
public:
    static std::shared_ptr<MovieWriterInput> makeVideo(VideoSettings settings);
    static std::shared_ptr<MovieWriterInput> makeAudio(AudioSettings settings);

    MediaType mediaType() const { return type_; }
    const VideoSettings& videoSettings() const { return video_; }
    const AudioSettings& audioSettings() const { return audio_; }

    // A real-time input never makes its caller wait: it reports itself not ready and drops buffers
    // (counting them) while the encoder catches up. Otherwise every buffer is kept, and an append waits,
    // on whatever thread, while the writer holds as many buffers as it queues.
    void setExpectsMediaDataInRealTime(bool realTime) { realTime_ = realTime; }
    bool expectsMediaDataInRealTime() const { return realTime_; }

    // True while the writer is writing and has room for another buffer of this track.
    bool isReadyForMoreMediaData() const;
    // Queues the buffer for encoding on the writer's queue. False (and nothing queued) when the writer is
    // not writing, before the session has started, at or after the session's end, after markAsFinished(), for
    // a buffer of the other kind, and on a real-time input that is not ready.
    bool append(const std::shared_ptr<SampleBuffer>& buffer);
    // No more buffers for this track.
    void markAsFinished();
    // Buffers a real-time input dropped because the writer had no room for them.
    std::uint64_t droppedBufferCount() const { return dropped_; }

private:
    friend class MovieWriter;
    explicit MovieWriterInput(MediaType type) : type_(type) {}

    MediaType type_;
    VideoSettings video_;
    AudioSettings audio_;
    bool realTime_ = false;
    std::atomic<std::uint64_t> dropped_{0};
    std::weak_ptr<MovieWriter> writer_;
    std::size_t track_ = 0;
};

}  // namespace velk::media
