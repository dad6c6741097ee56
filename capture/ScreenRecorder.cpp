/*
 * Drives one recording through idle, starting, recording and stopping on the main queue. A start
 * deletes the old file, opens a writer with an audio and a video input, and starts the screen
 * capture only once the writer reports it has begun; captured buffers hop to the main queue and
 * are appended while recording. A stop and a writer failure both go through the same two steps:
 * endCapture stops the capture, then finishMovie completes or cancels the movie. Each start and
 * each end bumps the generation, so callbacks of an earlier capture find a mismatch and do
 * nothing.
 */
#include <velk/capture/ScreenRecorder.hpp>

#include <array>
#include <cmath>

#include <velk/base/Console.hpp>
#include <velk/base/RunLoop.hpp>
#include <velk/capture/ReplayFileUtil.hpp>
#include <velk/media/MediaError.hpp>
#include <velk/media/MovieWriter.hpp>
#include <velk/media/MovieWriterInput.hpp>
#include <velk/ui/Screen.hpp>

namespace velk {
namespace {

// Both conversions search this table, so each quality has exactly one factor. Example: better
// gives 1.3, so a screen 390 points wide records 507 pixels wide, the small epsilon in pixels
// keeping 390 × 1.3 from rounding up to 508.
constexpr std::array<std::pair<ScreenRecorder::recordingQuality, double>, 7> kQualities{{
    {ScreenRecorder::recordingQuality::lowest, 0.3},
    {ScreenRecorder::recordingQuality::low, 0.5},
    {ScreenRecorder::recordingQuality::normal, 0.8},
    {ScreenRecorder::recordingQuality::good, 1.0},
    {ScreenRecorder::recordingQuality::better, 1.3},
    {ScreenRecorder::recordingQuality::high, 1.5},
    {ScreenRecorder::recordingQuality::best, 2.0},
}};

// The microphone's track: speech needs no more.
constexpr int kAudioSampleRate = 16000;

// Pixels for a length in points, rounded up as the capture sizes its frames.
int pixels(double points, double factor) { return static_cast<int>(std::ceil(points * factor - 1e-6)); }

}  // namespace

double ScreenRecorder::rawValue(recordingQuality quality) {
    for (const auto& [named, raw] : kQualities) {
        if (named == quality) return raw;
    }
    // Reached only by a value outside the seven named ones, which then records at factor 1.0.
    return 1.0;
}

std::optional<ScreenRecorder::recordingQuality> ScreenRecorder::recordingQualityFromRawValue(double raw) {
    for (const auto& [named, value] : kQualities) {
        // Exact comparison: 0.8 gives normal, while 0.80001 gives nothing.
        if (value == raw) return named;
    }
    return std::nullopt;
}

void ScreenRecorder::onMain(std::function<void(ScreenRecorder&)> task) {
    // Even an immediate answer is deferred, so a handler never runs inside the call that was given
    // it; a recorder destroyed first drops the task.
    base::RunLoop::main().async([weak = weak_from_this(), task = std::move(task)] {
        if (auto self = weak.lock()) task(*self);
    });
}

void ScreenRecorder::startRecording(Handler handler) {
    // Any state but idle refuses, including stopping, when the previous movie is not yet settled.
    if (state_ != State::idle) {
        // The running recording keeps its file and writer.
        const auto error = media::mediaError(media::MediaErrorCode::invalidState, "A screen recording is already running");
        return onMain([handler, error](ScreenRecorder&) { handler(error); });
    }
    // The previous recording goes before a writer is created at the same path.
    ReplayFileUtil::deleteFile();
    base::Error error;
    if (!prepareWriter(&error)) {
        return onMain([handler, error](ScreenRecorder&) { handler(error); });
    }
    // Reset for each recording; the new generation tags every callback this start sets up.
    state_ = State::starting;
    appendedFrames_ = 0;
    sessionStarted_ = false;
    captureAsked_ = false;
    const std::uint64_t generation = ++generation_;
    // The capture starts once the encoder is open (its codec loaded, the first time): frames drawn meanwhile would
    // pile up waiting for it, and their drawing would compete with the loading for the processor.
    assetWriter->startWriting([weak = weak_from_this(), generation, handler] {
        // startCapture runs on the main queue, where it rechecks the generation in case a stop
        // came first.
        base::RunLoop::main().async([weak, generation, handler] {
            if (auto self = weak.lock()) self->startCapture(generation, handler);
        });
    });
}

void ScreenRecorder::startCapture(std::uint64_t generation, const Handler& handler) {
    if (generation != generation_ || state_ != State::starting) return;  // stopped before it began
    // Opening failed: the recording returns to idle and the handler gets the writer's error, or a
    // generic one.
    if (assetWriter->status() != media::MovieWriter::Status::writing) {
        state_ = State::idle;
        return handler(assetWriter->error().value_or(
            media::mediaError(media::MediaErrorCode::writeFailed, "The movie could not be opened for writing")));
    }
    // Set before the capture is asked, so any stop from here on also stops the capture.
    captureAsked_ = true;
    auto& capture = media::ScreenCapture::shared();
    capture.setMicrophoneEnabled(true);
    // The same factor prepareWriter sized the video input with, so frames match the input's size.
    capture.setScale(rawValue(recordingQua));
    auto weak = weak_from_this();
    // Both run on the capture's queue and touch nothing here but the hop to the main queue.
    auto perBuffer = [weak, generation, handler](const std::shared_ptr<media::SampleBuffer>& buffer,
                                                 media::SampleBufferType type, std::optional<base::Error> failure) {
        base::RunLoop::main().async([weak, generation, handler, buffer, type, failure] {
            auto self = weak.lock();
            // Buffers still arriving from an ended capture find a newer generation and are
            // dropped.
            if (!self || generation != self->generation_) return;
            if (failure) {
                base::console().error("RPScreenRecorder - startCapture - error: " + failure->description);
                // Every failed buffer reaches the handler; it does not end the recording.
                handler(failure);
                return;
            }
            self->captured(buffer, type);
        });
    };
    // The second closure hears whether the capture started; started decides the state from it.
    capture.startCapture(std::move(perBuffer), [weak, generation, handler](std::optional<base::Error> failure) {
        base::RunLoop::main().async([weak, generation, handler, failure] {
            if (auto self = weak.lock()) self->started(generation, failure, handler);
        });
    });
}

bool ScreenRecorder::prepareWriter(base::Error* error) {
    // Replaces the previous writer; when creation fails, assetWriter is left empty and `error` is
    // what create filled in.
    assetWriter = media::MovieWriter::create(ReplayFileUtil::filePath().path(), media::FileType::mp4, error);
    if (!assetWriter) return false;
    const gfx::Rect screen = ui::Screen::main().bounds();
    const double factor = rawValue(recordingQua);
    videoInput = media::MovieWriterInput::makeVideo(
        {.width = pixels(screen.width(), factor), .height = pixels(screen.height(), factor)});
    videoInput->setExpectsMediaDataInRealTime(true);
    audioInput = media::MovieWriterInput::makeAudio({.sampleRate = kAudioSampleRate, .channels = 1});
    audioInput->setExpectsMediaDataInRealTime(true);
    // Audio is added first; an input the writer refuses is left out and preparation still
    // succeeds.
    for (const auto& input : {audioInput, videoInput}) {
        if (assetWriter->canAddInput(*input)) assetWriter->addInput(input);
    }
    return true;
}

void ScreenRecorder::started(std::uint64_t generation, std::optional<base::Error> error, const Handler& handler) {
    if (generation != generation_ || state_ != State::starting) return;  // stopped before it began
    // Any start error cancels the opened writer and returns to idle before the handler hears it.
    if (error) {
        base::console().print("User declined the permission");
        state_ = State::idle;
        assetWriter->cancelWriting();
    } else {
        state_ = State::recording;
    }
    handler(error);
}

void ScreenRecorder::captured(const std::shared_ptr<media::SampleBuffer>& buffer, media::SampleBufferType type) {
    // Buffers that arrive before started() confirms the capture are dropped too, as are those
    // whose data is not ready.
    if (state_ != State::recording || !buffer || !buffer->dataIsReady()) return;
    if (!sessionStarted_) {
        // The first usable buffer, of either kind, is the movie's time zero.
        sessionStarted_ = true;
        // With a limit, the end is fixed from time zero: a first stamp of 100 s and a
        // maximumDuration of 30 end the movie at 130 s, whatever arrives later.
        assetWriter->startSession(buffer->presentationTimeStamp());
        if (maximumDuration > 0) {
            assetWriter->endSession(buffer->presentationTimeStamp() +
                                    media::MediaTime::withSeconds(maximumDuration, kAudioSampleRate));
        }
    }
    // Checked on every buffer: a writer that fails mid-recording ends the whole recording through
    // writerFailed, after which state and generation drop further buffers.
    if (assetWriter->status() != media::MovieWriter::Status::writing) {
        return writerFailed(assetWriter->error().value_or(
            media::mediaError(media::MediaErrorCode::writeFailed, "The movie writer stopped writing")));
    }
    // A buffer an input cannot take now is dropped: the capture never waits for the encoder.
    if (type == media::SampleBufferType::video && videoInput->isReadyForMoreMediaData()) {
        // Only accepted video frames are counted; audio and dropped frames are not.
        if (videoInput->append(buffer)) ++appendedFrames_;
    } else if (type == media::SampleBufferType::audioMic && audioInput->isReadyForMoreMediaData()) {
        audioInput->append(buffer);
    }
}

void ScreenRecorder::writerFailed(const base::Error& error) {
    base::console().error("Error occured, status = failed, " + error.description);
    // The capture's own stop error is ignored here; the writer's error is what gets reported.
    endCapture([error](ScreenRecorder& self, std::optional<base::Error>) {
        // The owner hears of it once the writer's unfinished file is gone.
        self.finishMovie([error](ScreenRecorder& self, std::optional<base::Error>) {
            base::console().error("stopRecording " + error.description);
            if (self.onRecordingError) self.onRecordingError(error);
        });
    });
}

void ScreenRecorder::stopRecording(Handler handler) {
    base::console().print("stopRecording");
    // A second stop while stopping, or one with nothing started, gets invalidState.
    if (state_ != State::starting && state_ != State::recording) {
        const auto error = media::mediaError(media::MediaErrorCode::invalidState, "No screen recording is running");
        return onMain([handler, error](ScreenRecorder&) { handler(error); });
    }
    // The capture's stop error is only logged; the handler gets the movie's outcome from
    // finishMovie.
    endCapture([handler](ScreenRecorder& self, std::optional<base::Error> stopError) {
        if (stopError) base::console().error("The screen capture reported on stopping: " + stopError->description);
        self.finishMovie([handler](ScreenRecorder&, std::optional<base::Error> error) { handler(error); });
    });
}

void ScreenRecorder::endCapture(Step then) {
    // Bumped before the state changes, so every callback already queued for this capture is now
    // stale.
    ++generation_;  // what the capture still delivers is dropped
    state_ = State::stopping;
    if (!captureAsked_) {
        // With no capture asked for, `then` still runs later rather than inside this call.
        return onMain([then](ScreenRecorder& self) { then(self, std::nullopt); });  // stopped while the movie opened
    }
    auto weak = weak_from_this();
    media::ScreenCapture::shared().stopCapture([weak, then](std::optional<base::Error> stopError) {
        base::RunLoop::main().async([weak, then, stopError] {
            if (auto self = weak.lock()) then(*self, stopError);
        });
    });
}

void ScreenRecorder::finishMovie(Step done) {
    // A local copy keeps this writer alive until its callback and is the one whose status is read
    // there.
    auto writer = assetWriter;
    // Read now, before the callback, because it tells whether any buffer ever reached the writer.
    const bool nothingRecorded = !sessionStarted_;
    // A writer that has failed, or one with no session, is cancelled rather than finished.
    if (writer->status() != media::MovieWriter::Status::writing || nothingRecorded) writer->cancelWriting();
    auto weak = weak_from_this();
    // Runs after everything queued on the writer, so the file is complete, or removed, when it does.
    writer->finishWriting([weak, writer, done, nothingRecorded] {
        base::RunLoop::main().async([weak, writer, done, nothingRecorded] {
            auto self = weak.lock();
            if (!self) return;
            // Idle only here, so a new start is refused until the file is settled.
            self->state_ = State::idle;
            // Outcomes in order: a completed file succeeds; otherwise an empty recording gets
            // noMediaAppended, and anything else gets the writer's error or a generic one.
            if (writer->status() == media::MovieWriter::Status::completed) return done(*self, std::nullopt);
            if (nothingRecorded) {
                return done(*self, media::mediaError(media::MediaErrorCode::noMediaAppended,
                                                     "Nothing was recorded: the recording stopped before its first frame"));
            }
            done(*self, writer->error().value_or(
                            media::mediaError(media::MediaErrorCode::writeFailed, "The recording could not be completed")));
        });
    });
}

}  // namespace velk
