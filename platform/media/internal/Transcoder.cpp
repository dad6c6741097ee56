/*
 * Drives one export. It opens the input, creates an MP4 muxer, and sets up one Route per chosen
 * stream, keyed by input stream index, then copies or re-encodes packets in the order the file
 * yields them. Video always passes through its decoder, the Scaler and a VideoEncoder. Audio is
 * copied when the container accepts its codec and is otherwise decoded and pushed to an
 * AudioEncoder. Encoders deliver packets through a PacketSink closure that writes them to the
 * route's output stream. At the end of input each decoder is drained, each encoder finished, and
 * then the muxer finished.
 */
#include <velk/media/internal/Transcoder.hpp>

#include <algorithm>
#include <cmath>

namespace velk::media::internal {

namespace {

// Rounds to the nearest whole number, then down to even with a floor of 2, since 4:2:0 halves the
// chroma planes: 1081.4 gives 1080, and 0.6 gives 1 then 0 then 2.
int evenDown(double size) {
    const int whole = static_cast<int>(std::lround(size));
    return std::max(2, whole - whole % 2);
}

}  // namespace

Transcoder::Transcoder(std::string input, std::string output, Target target, bool indexAtFront)
    : inputPath_(std::move(input)), outputPath_(std::move(output)), target_(target), indexAtFront_(indexAtFront) {}

bool Transcoder::run(const CancelCheck& cancelled, base::Error* error) {
    input_ = InputFile::open(inputPath_, error);
    if (!input_) return false;
    muxer_ = Muxer::create(outputPath_, "mp4", error);
    if (!muxer_) return false;
    const int video = input_->bestStream(AVMEDIA_TYPE_VIDEO);
    const int audio = input_->bestStream(AVMEDIA_TYPE_AUDIO);
    // Fails before begin, so no output file has been created yet.
    if (video < 0 && audio < 0) {
        return fail(error, MediaErrorCode::cannotOpenFile, inputPath_ + " holds neither picture nor sound");
    }
    if (video >= 0 && !addVideo(video, error)) return false;
    if (audio >= 0 && !addAudio(audio, error)) return false;
    if (!muxer_->begin(indexAtFront_, error)) return false;

    PacketPtr packet(av_packet_alloc());
    for (;;) {
        if (cancelled()) return fail(error, MediaErrorCode::cancelled, "The export was cancelled");
        const int result = av_read_frame(input_->context(), packet.get());
        if (result == AVERROR_EOF) break;
        if (result < 0) return fail(error, MediaErrorCode::cannotOpenFile, "Could not read " + inputPath_, result);
        // Packets of streams without a route, such as extra tracks, are read and dropped.
        auto route = routes_.find(packet->stream_index);
        const bool fed = route == routes_.end() || feed(packet->stream_index, route->second, packet.get(), error);
        // Unreferenced every time so the same packet can be reused for the next read.
        av_packet_unref(packet.get());
        if (!fed) return false;
    }
    // A null packet drains each decoder before its encoder is finished. Copied routes have no
    // decoder, and finishRoute does nothing for them. std::map visits the routes in stream-index
    // order.
    for (auto& [stream, route] : routes_) {
        if (route.decoder && !feed(stream, route, nullptr, error)) return false;
        if (!finishRoute(route, error)) return false;
    }
    return muxer_->finish(error);
}

bool Transcoder::addVideo(int stream, base::Error* error) {
    Route& route = routes_[stream];
    const AVCodecParameters* parameters = input_->stream(stream)->codecpar;
    route.decoder = input_->openDecoder(stream, error);
    if (!route.decoder) return false;
    const int longSide = std::max(parameters->width, parameters->height);
    // Only shrinks. Example: 3840x2160 with maxLongSide 1920 gives 0.5, so 1920x1080. A limit of 0
    // or a smaller source keeps 1.0.
    const double scale = target_.maxLongSide > 0 && longSide > target_.maxLongSide
                             ? static_cast<double>(target_.maxLongSide) / longSide
                             : 1.0;
    VideoSettings settings;
    settings.width = evenDown(parameters->width * scale);
    settings.height = evenDown(parameters->height * scale);
    settings.quality = target_.quality;
    const AVRational rate = av_guess_frame_rate(input_->context(), input_->stream(stream), nullptr);
    // Set only when libavformat can guess a rate; otherwise the settings keep their default.
    if (rate.num > 0 && rate.den > 0) settings.frameRate = av_q2d(rate);
    route.video = VideoEncoder::open(settings, error);
    if (!route.video) return false;
    route.output = muxer_->addStream(route.video->context());
    return true;
}

bool Transcoder::addAudio(int stream, base::Error* error) {
    Route& route = routes_[stream];
    const AVCodecParameters* parameters = input_->stream(stream)->codecpar;
    // Copy path: no decoder, so feed writes the packets unchanged.
    if (muxer_->canHold(parameters->codec_id)) {
        route.output = muxer_->addStream(parameters, input_->stream(stream)->time_base);
        return true;
    }
    route.decoder = input_->openDecoder(stream, error);
    if (!route.decoder) return false;
    AudioSettings settings;
    settings.sampleRate = parameters->sample_rate;
    // Mixes down to at most two channels, e.g. 5.1 becomes stereo.
    settings.channels = std::min(parameters->ch_layout.nb_channels, 2);
    settings.bitRate = target_.audioBitRate;
    route.audio = AudioEncoder::open(settings, error);
    if (!route.audio) return false;
    route.output = muxer_->addStream(route.audio->context());
    return true;
}

PacketSink Transcoder::sinkFor(Route& route, base::Error* error) {
    // Only routes with an encoder get a sink, so route.audio is set whenever route.video is not.
    const AVRational timeBase = route.video ? VideoEncoder::kTimeBase : route.audio->timeBase();
    // Capturing the route by reference holds because std::map references stay valid as routes are
    // added.
    return [this, &route, timeBase, error](AVPacket* packet) {
        return muxer_->write(packet, route.output, timeBase, error);
    };
}

bool Transcoder::feed(int stream, Route& route, AVPacket* packet, base::Error* error) {
    // Copied packets keep the input stream's time base, and the muxer rescales them.
    if (!route.decoder) return muxer_->write(packet, route.output, input_->stream(stream)->time_base, error);
    int result = avcodec_send_packet(route.decoder.get(), packet);
    // AVERROR_EOF here means the decoder is already draining, which is accepted.
    if (result < 0 && result != AVERROR_EOF) {
        return fail(error, MediaErrorCode::cannotOpenFile, "Could not decode " + inputPath_, result);
    }
    FramePtr frame(av_frame_alloc());
    for (;;) {
        result = avcodec_receive_frame(route.decoder.get(), frame.get());
        // EAGAIN means more input is needed and AVERROR_EOF that draining is complete; both end
        // this feed.
        if (result == AVERROR(EAGAIN) || result == AVERROR_EOF) return true;
        if (result < 0) return fail(error, MediaErrorCode::cannotOpenFile, "Could not decode " + inputPath_, result);
        const bool encoded = encodeFrame(stream, route, frame.get(), error);
        av_frame_unref(frame.get());
        if (!encoded) return false;
    }
}

bool Transcoder::encodeFrame(int stream, Route& route, AVFrame* frame, base::Error* error) {
    const PacketSink sink = sinkFor(route, error);
    if (route.audio) {
        return route.audio->push(frame->extended_data, frame->nb_samples, static_cast<AVSampleFormat>(frame->format),
                                 frame->sample_rate, frame->ch_layout, sink, error);
    }
    VideoEncoder& encoder = *route.video;
    // The source frame is converted straight into the encoder's next frame buffer at the encoder's
    // size.
    AVFrame* picture = encoder.nextFrame();
    if (!scaler_.convert({frame->data, frame->linesize, frame->width, frame->height,
                          static_cast<AVPixelFormat>(frame->format)},
                         picture->data, picture->linesize, encoder.width(), encoder.height(), AV_PIX_FMT_YUV420P)) {
        return fail(error, MediaErrorCode::encoderFailed, "Could not convert a video frame");
    }
    const AVRational timeBase = input_->stream(stream)->time_base;
    // Kept for finishRoute, so the final frame lasts as long as its source frame did.
    route.lastFrameDuration = av_rescale_q(frame->pkt_duration, timeBase, VideoEncoder::kTimeBase);
    // submit holds this frame until the next timestamp arrives.
    return encoder.submit(av_rescale_q(frame->best_effort_timestamp, timeBase, VideoEncoder::kTimeBase), sink, error);
}

bool Transcoder::finishRoute(Route& route, base::Error* error) {
    // Copied routes have neither encoder and need no finishing.
    if (route.video) return route.video->finish(route.lastFrameDuration, sinkFor(route, error), error);
    if (route.audio) return route.audio->finish(sinkFor(route, error), error);
    return true;
}

}  // namespace velk::media::internal
