/*
 * Records an AudioSource into an .m4a file through a MovieWriter, with all shared state behind one
 * mutex. The state moves from idle to prepared (prepareToRecord opens the writer), then to
 * recording, which pause() can switch to paused and back, then to stopped. The source's callback
 * reaches receive() through a weak pointer. stop() drains the source, finishes the writer
 * synchronously and then calls the finish handler. recordedFrames_ drives both the timestamps
 * written and the duration limit.
 */
#include <velk/media/AudioRecorder.hpp>

#include <cmath>
#include <future>
#include <limits>

#include <velk/base/FileManager.hpp>
#include <velk/media/MediaError.hpp>
#include <velk/media/MovieWriter.hpp>
#include <velk/media/internal/Files.hpp>

namespace velk::media {

namespace {

constexpr float kSilencePower = -160;

// Root mean square scaled to full scale 32768, in dB: a constant 3277 gives rms ≈ 0.1, so -20 dB.
// Empty or all-zero input, and anything quieter than -160 dB, returns -160.
float decibels(const std::vector<std::int16_t>& samples) {
    if (samples.empty()) return kSilencePower;
    double sum = 0;
    for (std::int16_t sample : samples) sum += static_cast<double>(sample) * sample;
    const double rms = std::sqrt(sum / static_cast<double>(samples.size())) / 32768.0;
    return rms > 0 ? std::max(kSilencePower, static_cast<float>(20 * std::log10(rms))) : kSilencePower;
}

}  // namespace

std::shared_ptr<AudioRecorder> AudioRecorder::create(const std::string& path, AudioSettings settings,
                                                     base::Error* error) {
    if (!internal::folderAcceptsFile(path, error)) return nullptr;
    // The constructor is private, so a plain new is used. The result must be owned by a shared_ptr
    // because record() calls weak_from_this().
    return std::shared_ptr<AudioRecorder>(new AudioRecorder(path, settings));
}

AudioRecorder::~AudioRecorder() {
    // After the recorder dies, any buffer the source still delivers finds the weak pointer expired
    // and is dropped.
    if (source_) source_->stop();
}

void AudioRecorder::setAudioSource(std::shared_ptr<AudioSource> source) {
    std::lock_guard lock(mutex_);
    // A source set once recording has begun is ignored, without an error.
    if (state_ == State::idle || state_ == State::prepared) source_ = std::move(source);
}

void AudioRecorder::setMaximumDuration(double seconds) {
    std::lock_guard lock(mutex_);
    // Non-finite, zero and negative values all mean no limit. The value is only taken while idle
    // because prepareToRecord fixes the writer's session end from it.
    if (state_ == State::idle) maximumDuration_ = std::isfinite(seconds) && seconds > 0 ? seconds : 0;
}

bool AudioRecorder::isFull() const {
    std::lock_guard lock(mutex_);
    // Uses the source's rate, so it is false until a source exists.
    return source_ && maximumDuration_ > 0 && recordedFrames_ >= limitFrames(source_->sampleRate());
}

bool AudioRecorder::prepareToRecord() {
    std::lock_guard lock(mutex_);
    // Repeated calls return true without reopening. After stop() the call returns false, and
    // error_ is left unchanged.
    if (state_ != State::idle) return state_ != State::stopped;
    base::FileManager::defaultManager().removeItem(path_);
    base::Error error;
    writer_ = MovieWriter::create(path_, FileType::m4a, &error);
    if (!writer_) {
        error_ = error;
        return false;
    }
    // Not real-time: sound buffers are small, and none may be dropped while the encoder catches up.
    input_ = MovieWriterInput::makeAudio(settings_);
    writer_->addInput(input_);
    writer_->startWriting();
    writer_->startSession(MediaTime::zero());
    // The writer ends the session here and cuts any later sound. For example, 2.5 s at 44100 Hz is
    // 110250 frames.
    if (maximumDuration_ > 0) writer_->endSession(MediaTime::withSeconds(maximumDuration_, settings_.sampleRate));
    state_ = State::prepared;
    return true;
}

bool AudioRecorder::record() {
    // Called before locking: prepareToRecord takes mutex_ itself, and std::mutex is not recursive.
    if (!prepareToRecord()) return false;
    std::shared_ptr<AudioSource> source;
    {
        std::lock_guard lock(mutex_);
        if (state_ == State::recording) return true;
        if (!source_) source_ = AudioSource::makeDefault(settings_.sampleRate, settings_.channels);
        source = source_;
        state_ = State::recording;
    }
    // After pause() the source is still running, so resuming only needed the state change above.
    if (source->isRunning()) return true;
    std::weak_ptr<AudioRecorder> weak = weak_from_this();
    base::Error error;
    // start runs outside the lock because receive() locks mutex_ too. A delivery made during start
    // on this thread would otherwise deadlock.
    if (!source->start([weak](const std::shared_ptr<SampleBuffer>& buffer) {
            if (auto recorder = weak.lock()) recorder->receive(buffer);
        }, &error)) {
        std::lock_guard lock(mutex_);
        error_ = error;
        // Back to prepared, keeping the open writer, so a later record() can retry.
        state_ = State::prepared;
        return false;
    }
    return true;
}

void AudioRecorder::receive(const std::shared_ptr<SampleBuffer>& buffer) {
    std::lock_guard lock(mutex_);
    if (state_ != State::recording) return;  // paused: the microphone runs on, unheard
    const std::int64_t limit =
        maximumDuration_ > 0 ? limitFrames(buffer->sampleRate()) : std::numeric_limits<std::int64_t>::max();
    if (recordedFrames_ >= limit) return;  // full: the writer would leave it out
    // The meter measures the whole buffer, even the part the limit may cut.
    if (metering_) averagePower_ = decibels(buffer->samples());
    // Times count recorded sound only, so a pause leaves no gap in the file.
    const MediaTime time = MediaTime::make(recordedFrames_, buffer->sampleRate());
    // Clamped so isFull() holds exactly at the limit. With the limit at 110250, 110000 recorded
    // and a 1024-frame buffer, the count becomes 110250.
    recordedFrames_ = std::min(limit, recordedFrames_ + buffer->frameCount());  // the writer cuts the rest
    input_->append(SampleBuffer::makeAudio(buffer->samples(), buffer->sampleRate(), buffer->channelCount(), time));
}

void AudioRecorder::pause() {
    std::lock_guard lock(mutex_);
    // The source keeps running; receive() drops its buffers while paused.
    if (state_ == State::recording) state_ = State::paused;
}

void AudioRecorder::stop() {
    std::shared_ptr<AudioSource> source;
    {
        std::lock_guard lock(mutex_);
        // Idle has no writer and stopped is already finished, so both return at once.
        if (state_ == State::idle || state_ == State::stopped) return;
        source = source_;
    }
    // Runs outside the lock, and while the state is still recording, so the final buffers that
    // stop() delivers pass through receive().
    if (source) source->stop();  // delivers what was due first
    {
        std::lock_guard lock(mutex_);
        state_ = State::stopped;
    }
    input_->markAsFinished();
    std::promise<void> finished;
    writer_->finishWriting([&finished] { finished.set_value(); });
    // Blocks the caller until the writer reports that it has finished.
    finished.get_future().wait();
    const bool completed = writer_->status() == MovieWriter::Status::completed;
    if (!completed) {
        std::lock_guard lock(mutex_);
        // A fallback error for a writer that failed without reporting one.
        error_ = writer_->error().value_or(mediaError(MediaErrorCode::writeFailed, "The recording failed"));
    }
    // Runs on the thread that called stop(), outside the lock.
    if (finishHandler_) finishHandler_(completed);
}

bool AudioRecorder::isRecording() const {
    std::lock_guard lock(mutex_);
    return state_ == State::recording;
}

double AudioRecorder::currentTime() const {
    std::lock_guard lock(mutex_);
    // Derived from frames, not the wall clock: 66150 frames at 44100 Hz gives 1.5 s.
    return source_ ? static_cast<double>(recordedFrames_) / source_->sampleRate() : 0;
}

float AudioRecorder::averagePower() const {
    std::lock_guard lock(mutex_);
    // Turning metering off hides the last level but keeps it.
    return metering_ ? averagePower_ : kSilencePower;
}

std::optional<base::Error> AudioRecorder::error() const {
    std::lock_guard lock(mutex_);
    return error_;
}

}  // namespace velk::media
