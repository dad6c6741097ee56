/*
 * Serves the picture of a movie's best video stream at a requested time. It holds one decoded
 * frame ahead in next_ and one converted picture in shown_, so forward steps only decode the
 * frames in between. frameAt seeks when the time is behind what is shown or more than kSeekAhead
 * seconds past the frame held ahead. It then promotes frames from next_ into shown_ while they
 * have started. decodeNext feeds packets of the chosen stream to the decoder until a frame comes
 * out, and show converts that frame to BGRA.
 */
#include <velk/media/internal/FrameReader.hpp>

#include <cmath>
#include <limits>

namespace velk::media::internal {

namespace {

// Farther ahead than this, seeking to a key frame beats decoding every frame on the way.
constexpr double kSeekAhead = 2.0;

}  // namespace

std::unique_ptr<FrameReader> FrameReader::open(const std::string& path, base::Error* error) {
    std::unique_ptr<FrameReader> reader(new FrameReader());
    reader->input_ = InputFile::open(path, error);
    if (!reader->input_) return nullptr;
    reader->stream_ = reader->input_->bestStream(AVMEDIA_TYPE_VIDEO);
    if (reader->stream_ < 0) {
        fail(error, MediaErrorCode::cannotOpenFile, path + " has no picture");
        return nullptr;
    }
    reader->decoder_ = reader->input_->openDecoder(reader->stream_, error);
    if (!reader->decoder_) return nullptr;
    // decodeNext and seek use this time base to convert between stream ticks and seconds.
    reader->timeBase_ = reader->input_->stream(reader->stream_)->time_base;
    reader->next_.reset(av_frame_alloc());
    return reader;
}

const Picture* FrameReader::frameAt(double seconds) {
    // shownTime_ is -1 until a frame is shown, so a fresh reader is never behind for a
    // non-negative time.
    const bool behind = seconds < shownTime_;
    // Example: with a frame held ahead at 10 s, a request for 12.5 s is past 10 + 2, so seeking is
    // chosen over decoding every frame on the way.
    const bool farAhead = hasNext_ && seconds > nextTime_ + kSeekAhead;
    // The picture ends where the held-ahead frame starts, or never when none is held. It is null
    // until a frame has converted.
    const auto current = [this] {
        shown_.start = shownTime_;
        shown_.end = hasNext_ ? nextTime_ : std::numeric_limits<double>::infinity();
        return showing_ ? &shown_ : nullptr;
    };
    // A seek the demuxer refuses leaves the old picture in place. A seek that moves but then
    // decodes nothing returns null, since seek has already cleared showing_.
    if ((behind || farAhead) && !seek(seconds)) return current();
    // A fresh reader has decoded nothing yet, so the first frame is decoded here. A file with no
    // decodable frame yields null.
    if (shownTime_ < 0 && !hasNext_ && !decodeNext()) return current();
    // Step forward while the following frame has started by `seconds` (or nothing is shown yet).
    while (hasNext_ && (nextTime_ <= seconds || !showing_)) {
        // A failed conversion leaves showing_ false, which keeps the loop going onto the following
        // frame.
        showing_ = show(next_.get());
        shownTime_ = nextTime_;
        // At the end of the stream the last frame stays shown, and current() gives it an infinite
        // end.
        if (!decodeNext()) break;
    }
    return current();
}

bool FrameReader::seek(double seconds) {
    // Seconds become stream ticks, rounded down. Example: with a 1/90000 time base, 1.5 s becomes
    // 135000. The backward flag lands on a key frame at or before that point.
    const auto target = static_cast<std::int64_t>(std::floor(seconds / av_q2d(timeBase_)));
    if (av_seek_frame(input_->context(), stream_, target, AVSEEK_FLAG_BACKWARD) < 0) return false;
    // Discards what the decoder still buffers from before the jump.
    avcodec_flush_buffers(decoder_.get());
    showing_ = false;
    // With nothing shown, frameAt's loop promotes at least one frame after the seek.
    shownTime_ = -1;
    hasNext_ = false;
    return decodeNext();
}

bool FrameReader::decodeNext() {
    hasNext_ = false;
    for (;;) {
        // Asks for a ready frame first. Only when the decoder needs input (EAGAIN) is a packet
        // read.
        const int received = avcodec_receive_frame(decoder_.get(), next_.get());
        if (received == 0) {
            hasNext_ = true;
            nextTime_ = next_->best_effort_timestamp * av_q2d(timeBase_);
            return true;
        }
        if (received != AVERROR(EAGAIN)) return false;  // the end, or a broken stream
        PacketPtr packet(av_packet_alloc());
        int read;
        // Packets of other streams are released and skipped.
        while ((read = av_read_frame(input_->context(), packet.get())) >= 0 && packet->stream_index != stream_) {
            av_packet_unref(packet.get());
        }
        // At the end of the file, or on a read error, a null packet starts draining. Buffered
        // frames still come out, and then receive reports the end.
        avcodec_send_packet(decoder_.get(), read < 0 ? nullptr : packet.get());
    }
}

bool FrameReader::show(const AVFrame* frame) {
    shown_.width = frame->width;
    shown_.height = frame->height;
    // swscale writes whole SIMD blocks past a row's last pixel, so rows get room to spare.
    shown_.bytesPerRow = FFALIGN(frame->width * 4, 64);
    // Example: a width of 1000 needs 4000 bytes per row, rounded up to 4032. A width of 1920 needs
    // 7680, already a multiple of 64.
    shown_.pixels.resize(static_cast<std::size_t>(shown_.bytesPerRow) * static_cast<std::size_t>(frame->height));
    std::uint8_t* planes[1] = {shown_.pixels.data()};
    const int strides[1] = {shown_.bytesPerRow};
    // Converts from the frame's own pixel format at the same size. The result becomes showing_.
    return scaler_.convert({frame->data, frame->linesize, frame->width, frame->height,
                            static_cast<AVPixelFormat>(frame->format)},
                           planes, strides, frame->width, frame->height, AV_PIX_FMT_BGRA);
}

}  // namespace velk::media::internal
