/*
 * Runs a one-time transcode of the input to outputPath_ on a private serial queue.
 * exportAsynchronously claims the unknown-to-waiting transition with a compare-exchange. Only the
 * winning call runs run(), but every call's completion is queued. run() checks the output
 * settings, then transcodes through the media backend while it polls the cancel flag, and copies
 * the input instead when the result grew. end() stores the error before publishing the status.
 */
#include <velk/media/ExportSession.hpp>

#include <velk/base/FileManager.hpp>
#include <velk/base/SerialQueue.hpp>
#include <velk/media/MediaError.hpp>
#include <velk/media/internal/IndexFirstCopy.hpp>
#include <velk/media/internal/MediaBackend.hpp>

namespace velk::media {

namespace {

internal::ExportTarget targetFor(ExportPreset preset) {
    switch (preset) {
        case ExportPreset::lowQuality: return {.maxLongSide = 640, .quality = 32, .audioBitRate = 48000};
        case ExportPreset::mediumQuality: return {.maxLongSide = 960, .quality = 28, .audioBitRate = 64000};
        case ExportPreset::highestQuality: return {.maxLongSide = 0, .quality = 20, .audioBitRate = 128000};
    }
    // Reached only for a value outside the listed presets; it gives a default-constructed target.
    return {};
}

}  // namespace

std::shared_ptr<ExportSession> ExportSession::create(const std::string& inputPath, ExportPreset preset,
                                                     base::Error* error) {
    internal::MediaBackend* backend = internal::mediaBackend(error);
    internal::MovieInfo info;
    // The probe only checks that the input is readable; its info is discarded.
    if (!backend || !backend->probe(inputPath, &info, error)) return nullptr;
    return std::shared_ptr<ExportSession>(new ExportSession(inputPath, preset));
}

ExportSession::ExportSession(std::string inputPath, ExportPreset preset)
    : inputPath_(std::move(inputPath)),
      preset_(preset),
      queue_(std::make_unique<base::SerialQueue>("velk.media.export")) {}

ExportSession::~ExportSession() {
    queue_.reset();  // queued work holds the session, so none is left; an own-thread release detaches
}

void ExportSession::exportAsynchronously(std::function<void()> completion) {
    Status expected = Status::unknown;
    // A second call sees waiting, so first is false. Its completion still runs, after the first
    // call's run() in queue order.
    const bool first = status_.compare_exchange_strong(expected, Status::waiting);
    queue_->async([self = shared_from_this(), first, completion = std::move(completion)] {
        // If cancelExport won the exchange first, run() is skipped and the completion sees
        // cancelled.
        if (first) self->run();
        if (completion) completion();
    });
}

void ExportSession::run() {
    auto& files = base::FileManager::defaultManager();
    if (outputPath_.empty()) {
        return end(Status::failed, mediaError(MediaErrorCode::invalidState, "The export has no output path"));
    }
    // Checked when the export runs, not when the path is set.
    if (files.fileExists(outputPath_)) {
        return end(Status::failed, mediaError(MediaErrorCode::fileExists, "A file already exists at " + outputPath_));
    }
    if (fileType_ != FileType::mp4) {
        return end(Status::failed, mediaError(MediaErrorCode::invalidState, "An export writes MP4 movies only"));
    }
    status_ = Status::exporting;
    // The backend polls this; cancelExport only sets the flag once transcoding has begun.
    const auto cancelled = [this] { return cancelRequested_.load(); };
    base::Error error;
    internal::MediaBackend* backend = internal::mediaBackend(&error);
    if (!backend || !backend->transcode(inputPath_, outputPath_, targetFor(preset_), indexAtFront_, cancelled, &error)) {
        // Partial output is removed. Whether the result is cancelled or failed depends on the
        // flag, not on the error.
        files.removeItem(outputPath_);
        return end(cancelRequested_ ? Status::cancelled : Status::failed, error);
    }
    // Re-encoding an already small movie can grow it; then the input itself goes out, its index moved first.
    const auto inputSize = files.fileSize(inputPath_);
    const auto outputSize = files.fileSize(outputPath_);
    // If either size is unknown, the re-encoded file is kept. With an input of 2 MB and an output
    // of 2.4 MB, the output is deleted and the input copied.
    if (inputSize && outputSize && *outputSize > *inputSize) {
        files.removeItem(outputPath_);
        const bool copied = indexAtFront_ ? internal::copyWithIndexFirst(inputPath_, outputPath_, &error)
                                          : files.copyItem(inputPath_, outputPath_, &error);
        if (!copied) {
            files.removeItem(outputPath_);
            return end(Status::failed, error);
        }
    }
    end(Status::completed, std::nullopt);
}

// The error is stored before the status, so a reader who sees a final status also finds its error.
void ExportSession::end(Status status, std::optional<base::Error> error) {
    {
        std::lock_guard lock(mutex_);
        error_ = std::move(error);
    }
    status_ = status;
}

void ExportSession::cancelExport() {
    cancelRequested_ = true;
    Status expected = Status::unknown;
    // Only a session that was never started ends here; once waiting or exporting, only the flag
    // acts.
    if (status_.compare_exchange_strong(expected, Status::cancelled)) {
        end(Status::cancelled, mediaError(MediaErrorCode::cancelled, "The export was cancelled"));
    }
}

std::optional<base::Error> ExportSession::error() const {
    std::lock_guard lock(mutex_);
    return error_;
}

}  // namespace velk::media
