#pragma once
#include <memory>
#include <string>

#include <velk/media/internal/Libav.hpp>

namespace velk::media::internal {

// A media file opened for reading, its streams probed.
class InputFile {
public:
    static std::unique_ptr<InputFile> open(const std::string& path, base::Error* error);
    ~InputFile();
    InputFile(const InputFile&) = delete;
    InputFile& operator=(const InputFile&) = delete;

    AVFormatContext* context() const { return context_; }
    // The main stream of that kind, or -1.
    int bestStream(AVMediaType type) const;
    AVStream* stream(int index) const { return context_->streams[index]; }
    // Not a number when the file does not say.
    double durationSeconds() const;

    // A decoder for one stream, opened; none (error set) when libav has no decoder for it.
    CodecContextPtr openDecoder(int stream, base::Error* error) const;

private:
    InputFile() = default;
    AVFormatContext* context_ = nullptr;
};

}  // namespace velk::media::internal
