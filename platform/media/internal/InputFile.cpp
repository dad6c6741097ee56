/*
 * Wraps one libav format context. open reads the header and probes the streams, and the other
 * methods answer from that context, so open must succeed before any of them is used. The
 * destructor closes the context.
 */
#include <velk/media/internal/InputFile.hpp>

#include <limits>

namespace velk::media::internal {

std::unique_ptr<InputFile> InputFile::open(const std::string& path, base::Error* error) {
    std::unique_ptr<InputFile> file(new InputFile());
    int result = avformat_open_input(&file->context_, path.c_str(), nullptr, nullptr);
    if (result >= 0) result = avformat_find_stream_info(file->context_, nullptr);
    if (result < 0) {
        // Passing libav's code appends its error text to the message.
        fail(error, MediaErrorCode::cannotOpenFile, "Could not read " + path, result);
        return nullptr;
    }
    return file;
}

InputFile::~InputFile() {
    avformat_close_input(&context_);
}

int InputFile::bestStream(AVMediaType type) const {
    const int index = av_find_best_stream(context_, type, -1, -1, nullptr, 0);
    return index >= 0 ? index : -1;
}

double InputFile::durationSeconds() const {
    // The container's duration is counted in AV_TIME_BASE units.
    if (context_->duration > 0) return context_->duration / static_cast<double>(AV_TIME_BASE);
    double longest = std::numeric_limits<double>::quiet_NaN();
    for (unsigned i = 0; i < context_->nb_streams; ++i) {
        const AVStream* stream = context_->streams[i];
        if (stream->duration <= 0) continue;
        const double seconds = stream->duration * av_q2d(stream->time_base);
        // The negated comparison is also true against NaN. It therefore takes the first positive
        // stream duration, and after that only longer ones.
        if (!(seconds <= longest)) longest = seconds;
    }
    return longest;
}

CodecContextPtr InputFile::openDecoder(int index, base::Error* error) const {
    // index must be a valid stream index, since streams is indexed unchecked.
    const AVCodecParameters* parameters = context_->streams[index]->codecpar;
    const AVCodec* codec = avcodec_find_decoder(parameters->codec_id);
    if (!codec) {
        fail(error, MediaErrorCode::cannotOpenFile,
             std::string("No decoder for ") + avcodec_get_name(parameters->codec_id));
        return nullptr;
    }
    CodecContextPtr decoder(newCodecContext(codec));
    avcodec_parameters_to_context(decoder.get(), parameters);
    // Tells the decoder which time base the packet timestamps use, the one FrameReader converts
    // them with.
    decoder->pkt_timebase = context_->streams[index]->time_base;
    decoder->thread_count = 1;
    const int result = avcodec_open2(decoder.get(), codec, nullptr);
    if (result < 0) {
        // The decoder context is freed by its smart pointer when opening fails.
        fail(error, MediaErrorCode::cannotOpenFile, std::string("Could not open the ") + codec->name + " decoder", result);
        return nullptr;
    }
    return decoder;
}

}  // namespace velk::media::internal
