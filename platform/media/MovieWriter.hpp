#pragma once
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include <velk/base/Error.hpp>
#include <velk/media/FileType.hpp>
#include <velk/media/MediaTime.hpp>
#include <velk/media/MovieWriterInput.hpp>

namespace velk::base {
class SerialQueue;
}

namespace velk::media {

// Writes an MPEG-4 movie (H.264 video, AAC sound) from timed buffers. Encoding runs on the writer's own
// serial queue, so appending never waits for the encoder; the file is complete only when finishWriting's
// completion runs.
class MovieWriter : public std::enable_shared_from_this<MovieWriter> {
public:
    enum class Status { unknown, writing, completed, failed, cancelled };

    // None, with the reason in `error`, when a file already exists at `path` or its folder cannot take one.
    static std::shared_ptr<MovieWriter> create(const std::string& path, FileType type, base::Error* error = nullptr);
    ~MovieWriter();

    // One video and one audio track at most, added before writing starts.
    bool canAddInput(const MovieWriterInput& input) const;
    void addInput(const std::shared_ptr<MovieWriterInput>& input);

    // Puts the index at the front of the file, so it can be read while it downloads.
    void setShouldOptimizeForNetworkUse(bool optimize);

    // False (status failed, error set) when there is no input or writing has already started. The file and
    // the encoders are opened on the writer's queue; `opened`, when given, runs there once they are, or once the
    // writer has failed to open them (see status()), so a real-time source can wait for it before it delivers.
    bool startWriting(std::function<void()> opened = {});
    // The movie's time zero: buffers are placed relative to it, and earlier ones are dropped.
    void startSession(MediaTime sourceTime);
    // The movie's end: media from it on is left out, and a run of sound across it is cut there. May be set
    // ahead, as a recording's limit, which then holds in the media's own time whatever pace it comes at.
    void endSession(MediaTime sourceTime);
    // Completes the file asynchronously; the completion runs on the writer's queue once the file is
    // playable, or once the writer has failed (a movie with nothing appended fails).
    void finishWriting(std::function<void()> completion);
    // Stops and removes the unfinished file.
    void cancelWriting();

    Status status() const;
    std::optional<base::Error> error() const;
    const std::string& path() const { return path_; }
    FileType fileType() const { return type_; }

private:
    friend class MovieWriterInput;
    struct State;

    MovieWriter(std::string path, FileType type);
    bool isReady(std::size_t track) const;
    bool append(std::size_t track, const std::shared_ptr<SampleBuffer>& buffer);
    void markAsFinished(std::size_t track);

    // Queue-side work.
    void openTracks();
    void encode(std::size_t track, const std::shared_ptr<SampleBuffer>& buffer);
    void complete();
    void failOnQueue(const base::Error& error);

    std::string path_;
    FileType type_;
    std::unique_ptr<State> state_;
    std::unique_ptr<base::SerialQueue> queue_;
};

}  // namespace velk::media
