/*
 * Wraps a libavformat output context through the sequence create, addStream, begin, write, finish.
 * begin opens the file and writes the header. write moves each packet's times into its stream's
 * time base before interleaving it. finish writes the trailer and closes the file; when begin
 * asked for it, finish then rewrites the file with the index first through a side copy that
 * replaces it. The opened_ and finished_ flags let the destructor close a file that is still open
 * and delete an output that never finished.
 */
#include <velk/media/internal/Muxer.hpp>

#include <cerrno>
#include <cstdio>

#include <velk/media/internal/Files.hpp>
#include <velk/media/internal/IndexFirstCopy.hpp>

namespace velk::media::internal {

// Only the context is set up here; nothing touches the disk until begin, so a failure leaves no
// file behind.
std::unique_ptr<Muxer> Muxer::create(const std::string& path, const char* format, base::Error* error) {
    std::unique_ptr<Muxer> muxer(new Muxer());
    muxer->path_ = path;
    const int result = avformat_alloc_output_context2(&muxer->context_, nullptr, format, path.c_str());
    if (result < 0 || !muxer->context_) {
        fail(error, MediaErrorCode::writeFailed, std::string("Could not set up a ") + format + " file", result);
        return nullptr;
    }
    return muxer;
}

// The handle is closed only if begin opened it and finish has not closed it. A file that was
// opened but never finished is deleted after the context is freed.
Muxer::~Muxer() {
    if (!context_) return;
    if (opened_) avio_closep(&context_->pb);
    avformat_free_context(context_);
    if (opened_ && !finished_) std::remove(path_.c_str());
}

// avformat_query_codec answers 1 only for a codec the format is known to hold; 0 and negative
// answers both count as no.
bool Muxer::canHold(AVCodecID codec) const {
    return avformat_query_codec(context_->oformat, codec, FF_COMPLIANCE_NORMAL) == 1;
}

int Muxer::addStream(const AVCodecContext* encoder) {
    AVStream* stream = avformat_new_stream(context_, nullptr);
    if (!stream) return -1;
    // The stream takes the opened encoder's parameters, so it describes exactly what that encoder
    // emits.
    avcodec_parameters_from_context(stream->codecpar, encoder);
    stream->time_base = encoder->time_base;
    return stream->index;
}

int Muxer::addStream(const AVCodecParameters* parameters, AVRational timeBase) {
    AVStream* stream = avformat_new_stream(context_, nullptr);
    if (!stream) return -1;
    avcodec_parameters_copy(stream->codecpar, parameters);
    stream->codecpar->codec_tag = 0;  // let the container pick its own tag
    stream->time_base = timeBase;
    return stream->index;
}

bool Muxer::begin(bool indexAtFront, base::Error* error) {
    createPrivateFile(path_);
    int result = avio_open(&context_->pb, path_.c_str(), AVIO_FLAG_WRITE);
    if (result < 0) return fail(error, MediaErrorCode::cannotCreateFile, "Could not create " + path_, result);
    // Set right after the open, so that any later failure, the header included, leaves the
    // destructor to close and delete the file.
    opened_ = true;
    // Moved by our own copy on finish: libav's own move reports itself on the host's log, whose level is the host's.
    indexAtFront_ = indexAtFront;
    result = avformat_write_header(context_, nullptr);
    if (result < 0) return fail(error, MediaErrorCode::writeFailed, "Could not write the header of " + path_, result);
    return true;
}

bool Muxer::write(AVPacket* packet, int stream, AVRational timeBase, base::Error* error) {
    packet->stream_index = stream;
    // Example: a pts of 3000 in 1/90000 (1/30 s) becomes 1600 in a stream time base of 1/48000.
    av_packet_rescale_ts(packet, timeBase, context_->streams[stream]->time_base);
    const int result = av_interleaved_write_frame(context_, packet);
    if (result < 0) return fail(error, MediaErrorCode::writeFailed, "Could not write to " + path_, result);
    return true;
}

bool Muxer::moveIndexFirst(base::Error* error) const {
    // The copy is written beside the output under a suffixed name and renamed over it, so the
    // output is replaced only by a complete copy; on any failure the side file is deleted.
    const std::string moved = path_ + ".index-first";
    bool done = copyWithIndexFirst(path_, moved, error);
    if (done && std::rename(moved.c_str(), path_.c_str()) != 0) {
        done = fail(error, MediaErrorCode::writeFailed, "Could not replace " + path_, AVERROR(errno));
    }
    if (!done) std::remove(moved.c_str());
    return done;
}

bool Muxer::finish(base::Error* error) {
    // The file is closed even when the trailer fails, and a close error counts only if the trailer
    // succeeded. Because opened_ is now false, the destructor would no longer delete the file, so
    // each failure path below deletes it itself.
    int result = av_write_trailer(context_);
    const int closed = avio_closep(&context_->pb);
    opened_ = false;
    if (result >= 0) result = closed;
    if (result < 0) {
        std::remove(path_.c_str());
        return fail(error, MediaErrorCode::writeFailed, "Could not complete " + path_, result);
    }
    if (indexAtFront_ && !moveIndexFirst(error)) {
        std::remove(path_.c_str());
        return false;
    }
    finished_ = true;
    return true;
}

}  // namespace velk::media::internal
