/*
 * Turns a file's best audio stream into interleaved signed 16-bit samples at a rate and channel
 * count chosen by the caller. read copies from pending_, with consumed_ marking how much of it has
 * been read. When pending_ runs out, decodeMore pulls that stream's packets through the decoder,
 * and convert passes each frame through the swresample context into pending_. seek repositions the
 * demuxer, clears the decoder, the buffer and the resampler, and sets trimUntil_ so that convert
 * drops samples decoded before the target.
 */
#include <velk/media/internal/SoundReader.hpp>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace velk::media::internal {

std::unique_ptr<SoundReader> SoundReader::open(const std::string& path, int sampleRate, int channels,
                                               base::Error* error) {
    std::unique_ptr<SoundReader> reader(new SoundReader());
    reader->input_ = InputFile::open(path, error);
    if (!reader->input_) return nullptr;
    reader->stream_ = reader->input_->bestStream(AVMEDIA_TYPE_AUDIO);
    if (reader->stream_ < 0) {
        fail(error, MediaErrorCode::cannotOpenFile, path + " has no sound");
        return nullptr;
    }
    reader->decoder_ = reader->input_->openDecoder(reader->stream_, error);
    if (!reader->decoder_) return nullptr;
    reader->sampleRate_ = sampleRate;
    reader->channels_ = channels;
    reader->frame_.reset(av_frame_alloc());
    // The resampler reads the decoder's layout, sample format and rate, so it can only be built
    // after the decoder opens.
    if (!reader->resetResampler()) {
        fail(error, MediaErrorCode::cannotOpenFile, "Could not convert the sound of " + path);
        return nullptr;
    }
    return reader;
}

SoundReader::~SoundReader() {
    swr_free(&resampler_);
}

bool SoundReader::resetResampler() {
    // Rebuilt on every seek as well, so samples buffered inside it from before the seek cannot
    // come out afterwards. The output uses the default layout for channels_, e.g. stereo for 2.
    swr_free(&resampler_);
    AVChannelLayout layout;
    av_channel_layout_default(&layout, channels_);
    int result = swr_alloc_set_opts2(&resampler_, &layout, AV_SAMPLE_FMT_S16, sampleRate_, &decoder_->ch_layout,
                                     decoder_->sample_fmt, decoder_->sample_rate, kLogLevelOffset, nullptr);
    if (result >= 0) result = swr_init(resampler_);
    return result >= 0;
}

bool SoundReader::seek(double seconds) {
    const AVRational timeBase = input_->stream(stream_)->time_base;
    // The target is in the stream's time base: 1.5 s at 1/44100 gives 66150, and negative seconds
    // clamp to 0. The backward flag lands at or before the target, which is why convert trims.
    const auto target = static_cast<std::int64_t>(std::floor(std::max(seconds, 0.0) / av_q2d(timeBase)));
    if (av_seek_frame(input_->context(), stream_, target, AVSEEK_FLAG_BACKWARD) < 0) return false;
    avcodec_flush_buffers(decoder_.get());
    pending_.clear();
    consumed_ = 0;
    ended_ = false;
    broken_ = false;
    trimUntil_ = seconds;
    return resetResampler();
}

std::int64_t SoundReader::read(std::int16_t* samples, std::int64_t frames) {
    // Counted in samples, not frames: 1024 frames of stereo make 2048.
    const auto wanted = static_cast<std::size_t>(frames * channels_);
    std::size_t copied = 0;
    while (copied < wanted) {
        // Once the buffer is fully read it is refilled; the loop ends early when decodeMore has
        // nothing more.
        if (consumed_ == pending_.size()) {
            pending_.clear();
            consumed_ = 0;
            if (!decodeMore()) break;
            continue;
        }
        const std::size_t count = std::min(wanted - copied, pending_.size() - consumed_);
        std::memcpy(samples + copied, pending_.data() + consumed_, count * sizeof(std::int16_t));
        copied += count;
        consumed_ += count;
    }
    // A short count is returned as it is. -1 comes only when nothing was copied and decoding
    // broke, and 0 marks a clean end.
    if (copied == 0 && broken_) return -1;
    // pending_ always holds whole frames and wanted is whole frames, so copied divides exactly.
    return static_cast<std::int64_t>(copied) / channels_;
}

bool SoundReader::decodeMore() {
    while (!ended_) {
        const int received = avcodec_receive_frame(decoder_.get(), frame_.get());
        // A frame can yield no samples, held in the resampler or trimmed away, so decoding
        // continues until some arrive.
        if (received == 0) {
            convert(frame_.get());
            av_frame_unref(frame_.get());
            if (!pending_.empty()) return true;
            continue;
        }
        if (received == AVERROR_EOF) {
            ended_ = true;
            break;
        }
        if (received != AVERROR(EAGAIN)) {
            // ended_ is also set, so later calls stop decoding.
            broken_ = ended_ = true;
            return false;
        }
        // EAGAIN means the decoder wants input. Packets of other streams are skipped, and at the
        // end of the file or on a read error a null packet puts the decoder into draining, after
        // which it reports AVERROR_EOF.
        PacketPtr packet(av_packet_alloc());
        int result;
        while ((result = av_read_frame(input_->context(), packet.get())) >= 0 && packet->stream_index != stream_) {
            av_packet_unref(packet.get());
        }
        avcodec_send_packet(decoder_.get(), result < 0 ? nullptr : packet.get());
    }
    // What the resampler still holds comes out last.
    convert(nullptr);
    return !pending_.empty();
}

void SoundReader::convert(const AVFrame* frame) {
    const int inputFrames = frame ? frame->nb_samples : 0;
    // An upper bound on output frames for this input plus what the resampler already buffers; a
    // null frame asks only for the buffered rest.
    const int capacity = swr_get_out_samples(resampler_, inputFrames);
    if (capacity <= 0) return;
    pending_.resize(static_cast<std::size_t>(capacity * channels_));
    auto* out = reinterpret_cast<std::uint8_t*>(pending_.data());
    const int converted = swr_convert(resampler_, &out, capacity,
                                      frame ? const_cast<const std::uint8_t**>(frame->extended_data) : nullptr,
                                      inputFrames);
    // Shrunk to the frames actually produced; a negative result counts as none.
    pending_.resize(static_cast<std::size_t>(std::max(converted, 0) * channels_));
    // A flush, a frame without a timestamp, or a reader with no pending seek is never trimmed.
    if (trimUntil_ < 0 || !frame || frame->best_effort_timestamp == AV_NOPTS_VALUE) return;
    // After a seek, decoding starts at a packet before the target: drop what precedes it.
    const double start = frame->best_effort_timestamp * av_q2d(input_->stream(stream_)->time_base);
    // Counted at the output rate, since pending_ holds converted samples. Example: target 10.0 s,
    // frame starting at 9.95 s, 48000 Hz gives 2400 frames dropped, capped at what was converted.
    const auto drop = std::clamp<std::int64_t>(std::llround((trimUntil_ - start) * sampleRate_), 0,
                                               std::max(converted, 0));
    pending_.erase(pending_.begin(), pending_.begin() + drop * channels_);
    // Trimming stays active until a frame leaves something, so frames wholly before the target
    // vanish.
    if (!pending_.empty()) trimUntil_ = -1;
}

}  // namespace velk::media::internal
