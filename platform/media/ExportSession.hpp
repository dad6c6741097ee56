#pragma once
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include <velk/base/Error.hpp>
#include <velk/media/FileType.hpp>

namespace velk::base {
class SerialQueue;
}

namespace velk::media {

// How hard an export compresses: the picture's longest side and the H.264 quality factor.
enum class ExportPreset { lowQuality, mediumQuality, highestQuality };

// Re-encodes a movie into a new MP4 on its own queue. The result is never larger than the input:
// when re-encoding would grow it, the input's streams are written out unchanged instead.
class ExportSession : public std::enable_shared_from_this<ExportSession> {
public:
    enum class Status { unknown, waiting, exporting, completed, failed, cancelled };

    // None, with the reason in `error`, when the input cannot be read as a movie.
    static std::shared_ptr<ExportSession> create(const std::string& inputPath, ExportPreset preset,
                                                 base::Error* error = nullptr);
    ~ExportSession();

    void setOutputPath(std::string path) { outputPath_ = std::move(path); }
    const std::string& outputPath() const { return outputPath_; }
    // Only MP4 is offered.
    void setOutputFileType(FileType type) { fileType_ = type; }
    FileType outputFileType() const { return fileType_; }
    // Puts the index at the front of the file, so it can be read while it downloads.
    void setShouldOptimizeForNetworkUse(bool optimize) { indexAtFront_ = optimize; }

    // Once per session; the completion runs on the session's queue when the status is final.
    // An existing file at the output path fails the export, as does a missing output path.
    void exportAsynchronously(std::function<void()> completion);
    // Stops soon after; the status becomes cancelled and the partial output is removed.
    void cancelExport();

    Status status() const { return status_; }
    std::optional<base::Error> error() const;
    const std::string& inputPath() const { return inputPath_; }

private:
    ExportSession(std::string inputPath, ExportPreset preset);
    void run();
    void end(Status status, std::optional<base::Error> error);

    std::string inputPath_;
    ExportPreset preset_;
    std::string outputPath_;
    FileType fileType_ = FileType::mp4;
    bool indexAtFront_ = false;
    std::atomic<Status> status_{Status::unknown};
    std::atomic<bool> cancelRequested_{false};
    mutable std::mutex mutex_;
    std::optional<base::Error> error_;
    std::unique_ptr<base::SerialQueue> queue_;
};

}  // namespace velk::media
