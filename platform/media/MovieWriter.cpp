/*
 * Turns appended sample buffers into an MPEG-4 file through a backend encoder, with callers'
 * threads and the writer's serial queue sharing one mutex-guarded State. Inputs are added while
 * status is unknown, and startWriting switches to writing and queues openTracks, which creates the
 * encoder and its tracks. Each append counts a pending buffer and queues encode, which uncounts it
 * and wakes waiting appenders through the room condition. finishWriting sets finishing and queues
 * complete, which finalizes the file, while failOnQueue and cancelWriting drop the encoder
 * instead. Fields marked queue side are used only from the queue, without the lock.
 */
#include <velk/media/MovieWriter.hpp>

#include <algorithm>
#include <cmath>
#include <condition_variable>
#include <mutex>
#include <vector>

#include <velk/base/FileManager.hpp>
#include <velk/base/SerialQueue.hpp>
#include <velk/media/MediaError.hpp>
#include <velk/media/internal/Files.hpp>
#include <velk/media/internal/MediaBackend.hpp>

namespace velk::media {

using namespace internal;

namespace {

// Buffers an input may have waiting for the encoder before it reports itself not ready.
constexpr int kMaxPendingVideo = 8;
constexpr int kMaxPendingAudio = 64;

// Rounds a dimension down to an even number of at least 2; e.g. 721 gives 720, and 1 or 0 gives 2.
int evenDown(int size) {
    return std::max(2, size - size % 2);
}

}  // namespace

// Shared by caller threads and the queue: every field except the queue-side ones is read and
// written under mutex, and room is signalled when a pending count drops or the writer stops
// accepting.
struct MovieWriter::State {
    struct Track {
        std::shared_ptr<MovieWriterInput> input;
        // Buffers queued for encode but not yet taken off the queue; append raises it and encode
        // lowers it.
        int pending = 0;
        bool finished = false;
        // Queue side only.
        int encoderTrack = -1;
        // Duration of the latest video buffer, clipped at the session end; complete passes it to
        // the encoder's finish.
        MediaTime lastFrameDuration = MediaTime::invalid();
    };

    mutable std::mutex mutex;
    std::condition_variable room;
    Status status = Status::unknown;
    std::optional<base::Error> error;
    // Read once by openTracks, so a change after the file is opened has no effect.
    bool indexAtFront = false;
    bool sessionStarted = false;
    MediaTime sessionStart = MediaTime::zero();
    // Invalid means the session has no end.
    MediaTime sessionEnd = MediaTime::invalid();
    // Set by finishWriting; blocks new appends while status stays writing, so buffers already
    // queued are still encoded.
    bool finishing = false;
    std::vector<Track> tracks;

    // Queue side only.
    std::unique_ptr<MovieEncoder> muxer;

    int limit(const Track& track) const {
        return track.input->mediaType() == MediaType::video ? kMaxPendingVideo : kMaxPendingAudio;
    }
    // The caller must hold mutex.
    bool acceptsLocked(std::size_t index) const {
        const Track& track = tracks[index];
        return status == Status::writing && !finishing && !track.finished && track.pending < limit(track);
    }
};

std::shared_ptr<MovieWriter> MovieWriter::create(const std::string& path, FileType type, base::Error* error) {
    if (base::FileManager::defaultManager().fileExists(path)) {
        if (error) *error = mediaError(MediaErrorCode::fileExists, "A file already exists at " + path);
        return nullptr;
    }
    if (!folderAcceptsFile(path, error)) return nullptr;
    // The constructor is private, so the shared pointer is built from new rather than make_shared.
    return std::shared_ptr<MovieWriter>(new MovieWriter(path, type));
}

MovieWriter::MovieWriter(std::string path, FileType type)
    : path_(std::move(path)),
      type_(type),
      state_(std::make_unique<State>()),
      queue_(std::make_unique<base::SerialQueue>("velk.media.writer")) {}

MovieWriter::~MovieWriter() {
    queue_.reset();  // queued work holds the writer, so none is left; an own-thread release detaches
}

bool MovieWriter::canAddInput(const MovieWriterInput& input) const {
    std::lock_guard lock(state_->mutex);
    // Refuses an input already bound to a writer (its weak pointer has not expired), and refuses
    // every input once writing has started.
    if (state_->status != Status::unknown || !input.writer_.expired()) return false;
    if (type_ == FileType::m4a && input.mediaType() == MediaType::video) return false;
    // Allows at most one track per media type.
    for (const auto& track : state_->tracks) {
        if (track.input->mediaType() == input.mediaType()) return false;
    }
    return true;
}

void MovieWriter::addInput(const std::shared_ptr<MovieWriterInput>& input) {
    // canAddInput takes the lock itself, so it runs before the lock below is taken.
    if (!input || !canAddInput(*input)) return;
    std::lock_guard lock(state_->mutex);
    input->writer_ = weak_from_this();
    // The input addresses its track by this index; tracks is only appended to, so the index stays
    // valid.
    input->track_ = state_->tracks.size();
    State::Track track;
    track.input = input;
    state_->tracks.push_back(std::move(track));
}

void MovieWriter::setShouldOptimizeForNetworkUse(bool optimize) {
    std::lock_guard lock(state_->mutex);
    state_->indexAtFront = optimize;
}

bool MovieWriter::startWriting(std::function<void()> opened) {
    {
        std::lock_guard lock(state_->mutex);
        // Either case leaves status failed with an invalidState error.
        if (state_->status != Status::unknown || state_->tracks.empty()) {
            const char* reason = state_->tracks.empty() ? "A movie needs at least one input before writing starts"
                                                        : "Writing has already started";
            state_->error = mediaError(MediaErrorCode::invalidState, reason);
            state_->status = Status::failed;
            return false;
        }
        state_->status = Status::writing;
    }
    // The captured shared pointer keeps the writer alive until the task runs; opened runs after
    // openTracks whether or not opening succeeded.
    queue_->async([self = shared_from_this(), opened = std::move(opened)] {
        self->openTracks();
        if (opened) opened();
    });
    return true;
}

void MovieWriter::openTracks() {
    base::Error error;
    const char* format = type_ == FileType::m4a ? "ipod" : "mp4";
    bool indexAtFront;
    {
        std::lock_guard lock(state_->mutex);
        // Only this flag needs the lock; tracks can no longer change once status has left unknown.
        indexAtFront = state_->indexAtFront;
    }
    MediaBackend* backend = mediaBackend(&error);
    // Any failed step below records the error and leaves status failed, and the local encoder is
    // destroyed on return.
    if (!backend) return failOnQueue(error);
    auto muxer = backend->createMovie(path_, format, &error);
    if (!muxer) return failOnQueue(error);
    for (auto& track : state_->tracks) {
        if (track.input->mediaType() == MediaType::video) {
            VideoSettings settings = track.input->videoSettings();
            // The video track is given even dimensions whatever the settings ask for.
            settings.width = evenDown(settings.width);
            settings.height = evenDown(settings.height);
            track.encoderTrack = muxer->addVideoTrack(settings, &error);
        } else {
            track.encoderTrack = muxer->addAudioTrack(track.input->audioSettings(), &error);
        }
        // A negative index means the backend refused the track.
        if (track.encoderTrack < 0) return failOnQueue(error);
    }
    if (!muxer->begin(indexAtFront, &error)) return failOnQueue(error);
    std::lock_guard lock(state_->mutex);
    if (state_->status == Status::writing) state_->muxer = std::move(muxer);  // a cancelled movie's file goes
}

void MovieWriter::startSession(MediaTime sourceTime) {
    std::lock_guard lock(state_->mutex);
    // Only the first numeric start counts; later calls are ignored.
    if (state_->sessionStarted || !sourceTime.isNumeric()) return;
    state_->sessionStarted = true;
    state_->sessionStart = sourceTime;
}

void MovieWriter::endSession(MediaTime sourceTime) {
    std::lock_guard lock(state_->mutex);
    // Unlike the start, the end can be moved by later calls; non-numeric times are ignored.
    if (sourceTime.isNumeric()) state_->sessionEnd = sourceTime;
}

bool MovieWriter::isReady(std::size_t track) const {
    std::lock_guard lock(state_->mutex);
    // Buffers are refused until the session has a start, so the input reports not ready until
    // then.
    return state_->sessionStarted && state_->acceptsLocked(track);
}

bool MovieWriter::append(std::size_t index, const std::shared_ptr<SampleBuffer>& buffer) {
    {
        std::unique_lock lock(state_->mutex);
        State::Track& track = state_->tracks[index];
        if (!buffer || !buffer->dataIsReady() || buffer->mediaType() != track.input->mediaType() ||
            !state_->sessionStarted) {
            return false;
        }
        // The end is exclusive: a buffer stamped exactly at sessionEnd is refused.
        if (state_->sessionEnd.isNumeric() && !(buffer->presentationTimeStamp() < state_->sessionEnd)) return false;
        // The queue stays bounded on every thread: a real-time input drops what it has no room for, any
        // other waits for room (except on the writer's own queue, which would wait for itself).
        const bool realTime = track.input->expectsMediaDataInRealTime();
        // A non-real-time input blocks here until pending drops below the limit, writing stops or
        // the track is finished; wait releases the mutex meanwhile.
        if (!realTime && !queue_->isCurrent()) {
            state_->room.wait(lock, [&] {
                return track.pending < state_->limit(track) || state_->status != Status::writing || track.finished;
            });
        }
        // Rechecked after waking, because the wake may come from finishing, failing or cancelling
        // rather than from room.
        const bool open = state_->status == Status::writing && !state_->finishing && !track.finished;
        if (!open) return false;
        // A real-time input with a full queue counts a drop instead of waiting.
        if (realTime && !state_->acceptsLocked(index)) {
            ++track.input->dropped_;
            return false;
        }
        // Raised before queuing, so the bound counts the buffer before encode has even started.
        ++track.pending;
    }
    // The captured buffer stays alive until encode has run.
    queue_->async([self = shared_from_this(), index, buffer] { self->encode(index, buffer); });
    return true;
}

void MovieWriter::encode(std::size_t index, const std::shared_ptr<SampleBuffer>& buffer) {
    State& state = *state_;
    State::Track& track = state.tracks[index];
    MediaTime start, end;
    bool writing;
    {
        std::lock_guard lock(state.mutex);
        // Lowered even when no longer writing, so blocked appenders still wake.
        --track.pending;
        start = state.sessionStart;
        end = state.sessionEnd;
        writing = state.status == Status::writing && state.muxer;
    }
    state.room.notify_all();
    if (!writing) return;

    base::Error error;
    // Buffers are placed relative to the session start.
    const MediaTime offset = buffer->presentationTimeStamp() - start;
    MovieEncoder& muxer = *state.muxer;
    if (track.input->mediaType() == MediaType::video) {
        if (offset.seconds() < 0) return;  // before the movie's time zero
        const PixelBuffer& pixels = *buffer->imageBuffer();
        track.lastFrameDuration = buffer->duration();
        // Clips the last frame at the end; e.g. with the end at 10 s, a frame at 9.98 s lasting
        // 0.04 s keeps only 0.02 s.
        if (end.isNumeric() && track.lastFrameDuration.isNumeric() &&
            end < buffer->presentationTimeStamp() + track.lastFrameDuration) {
            track.lastFrameDuration = end - buffer->presentationTimeStamp();
        }
        if (!muxer.appendPicture(track.encoderTrack, pixels.baseAddress(), pixels.bytesPerRow(), pixels.width(),
                                 pixels.height(), offset.convertScale(kPictureTimeScale).value, &error)) {
            failOnQueue(error);
        }
        return;
    }
    std::int64_t frames = buffer->frameCount();
    if (end.isNumeric()) {
        // Counts the samples left before the end; e.g. a 48000 Hz buffer at 1.99 s with the end at
        // 2.0 s keeps 480 frames, and the 1e-6 stops a product like 479.9999999 from flooring to
        // 479.
        const double left = (end - buffer->presentationTimeStamp()).seconds() * buffer->sampleRate();
        frames = std::min(frames, static_cast<std::int64_t>(std::floor(left + 1e-6)));
        // A buffer lying wholly at or past the end writes nothing.
        if (frames <= 0) return;
    }
    if (!muxer.appendSound(track.encoderTrack, buffer->samples().data(), frames, buffer->channelCount(),
                           buffer->sampleRate(), offset.seconds(), &error)) {
        failOnQueue(error);
    }
}

void MovieWriter::markAsFinished(std::size_t track) {
    {
        std::lock_guard lock(state_->mutex);
        // Appenders blocked on this track are woken and then return false.
        state_->tracks[track].finished = true;
    }
    state_->room.notify_all();
}

void MovieWriter::finishWriting(std::function<void()> completion) {
    {
        std::lock_guard lock(state_->mutex);
        // Finishing before writing started fails the writer, and complete then does nothing, so
        // the completion still runs.
        if (state_->status == Status::unknown) {
            state_->status = Status::failed;
            state_->error = mediaError(MediaErrorCode::invalidState, "The movie was finished before writing started");
        }
        state_->finishing = true;
    }
    state_->room.notify_all();
    // Queued behind every encode task already submitted, so on the serial queue complete runs only
    // after they have.
    queue_->async([self = shared_from_this(), completion = std::move(completion)] {
        self->complete();
        if (completion) completion();
    });
}

void MovieWriter::complete() {
    State& state = *state_;
    {
        std::lock_guard lock(state.mutex);
        // Does nothing after a failure or cancel, or if opening never installed an encoder.
        if (state.status != Status::writing || !state.muxer) return;
    }
    base::Error error;
    MediaTime last = MediaTime::invalid();
    for (const auto& track : state.tracks) {
        // At most one video track exists, so this is its clipped last frame duration, or invalid
        // with no video.
        if (track.input->mediaType() == MediaType::video) last = track.lastFrameDuration;
    }
    // Passes 0 when the last frame's duration is unknown.
    if (!state.muxer->finish(last.isNumeric() ? last.convertScale(kPictureTimeScale).value : 0, &error)) {
        return failOnQueue(error);
    }
    state.muxer.reset();
    std::lock_guard lock(state.mutex);
    state.status = Status::completed;
}

void MovieWriter::failOnQueue(const base::Error& error) {
    // The encoder is touched without the lock because only the queue uses it, and it is dropped
    // even when status is no longer writing.
    state_->muxer.reset();  // removes the unfinished file
    {
        std::lock_guard lock(state_->mutex);
        // The first failure wins; later errors are not recorded.
        if (state_->status != Status::writing) return;
        state_->status = Status::failed;
        state_->error = error;
    }
    state_->room.notify_all();
}

void MovieWriter::cancelWriting() {
    {
        std::lock_guard lock(state_->mutex);
        // Only an unfinished writer can be cancelled; completed and failed writers keep their
        // status.
        if (state_->status != Status::writing && state_->status != Status::unknown) return;
        state_->status = Status::cancelled;
    }
    state_->room.notify_all();
    // The encoder is destroyed on the queue, the only place that touches it; tasks queued earlier
    // see cancelled and stop.
    queue_->async([self = shared_from_this()] { self->state_->muxer.reset(); });
}

MovieWriter::Status MovieWriter::status() const {
    std::lock_guard lock(state_->mutex);
    return state_->status;
}

std::optional<base::Error> MovieWriter::error() const {
    std::lock_guard lock(state_->mutex);
    return state_->error;
}

}  // namespace velk::media
