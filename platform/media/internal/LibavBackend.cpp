// The media module's back-end (see MediaBackend.hpp): libav's encoders, decoders and containers.
#include <cmath>
#include <vector>

#include <velk/base/Export.hpp>
#include <velk/media/MediaError.hpp>
#include <velk/media/internal/AudioEncoder.hpp>
#include <velk/media/internal/FrameReader.hpp>
#include <velk/media/internal/InputFile.hpp>
#include <velk/media/internal/MediaBackend.hpp>
#include <velk/media/internal/Muxer.hpp>
#include <velk/media/internal/Scaler.hpp>
#include <velk/media/internal/SoundReader.hpp>
#include <velk/media/internal/Transcoder.hpp>
#include <velk/media/internal/VideoEncoder.hpp>
#include <velk/media/internal/WholeDecoder.hpp>

namespace velk::media::internal {

namespace {

// Video packets are written with kTimeBase, so appendPicture can pass picture times to the encoder
// unscaled.
static_assert(VideoEncoder::kTimeBase.num == 1 && VideoEncoder::kTimeBase.den == kPictureTimeScale);

// Encodes appended pictures and sound into the tracks of one Muxer. Track numbers are indices into
// tracks_.
class LibavMovieEncoder final : public MovieEncoder {
public:
    explicit LibavMovieEncoder(std::unique_ptr<Muxer> muxer) : muxer_(std::move(muxer)) {}

    int addVideoTrack(const VideoSettings& settings, base::Error* error) override {
        Track track;
        track.video = VideoEncoder::open(settings, error);
        if (!track.video) return -1;
        // The stream is built from the opened encoder's context, so the encoder must be open
        // first.
        track.stream = muxer_->addStream(track.video->context());
        return add(std::move(track));
    }

    int addAudioTrack(const AudioSettings& settings, base::Error* error) override {
        Track track;
        track.audio = AudioEncoder::open(settings, error);
        if (!track.audio) return -1;
        track.stream = muxer_->addStream(track.audio->context());
        return add(std::move(track));
    }

    bool begin(bool indexAtFront, base::Error* error) override { return muxer_->begin(indexAtFront, error); }

    bool appendPicture(int index, const std::uint8_t* pixels, int bytesPerRow, int width, int height,
                       std::int64_t time, base::Error* error) override {
        // index must be a number returned by addVideoTrack. It indexes tracks_ directly, and the
        // video encoder is dereferenced.
        Track& track = tracks_[static_cast<std::size_t>(index)];
        VideoEncoder& encoder = *track.video;
        // Example: a 1281 x 721 picture for a 1280 x 720 encoder is read as 1280 x 720, and the
        // extra column and row are ignored rather than scaled.
        if (width - encoder.width() == 1) width = encoder.width();
        if (height - encoder.height() == 1) height = encoder.height();
        AVFrame* frame = encoder.nextFrame();
        // Converts BGRA at the caller's row stride into the encoder frame's YUV 4:2:0 planes, at
        // the encoder's size.
        if (!scaler_.convert({&pixels, &bytesPerRow, width, height, AV_PIX_FMT_BGRA}, frame->data, frame->linesize,
                             encoder.width(), encoder.height(), AV_PIX_FMT_YUV420P)) {
            if (error) *error = mediaError(MediaErrorCode::encoderFailed, "Could not convert a video frame");
            return false;
        }
        return encoder.submit(time, sinkFor(track, error), error);
    }

    bool appendSound(int index, const std::int16_t* samples, std::int64_t frames, int channels, int sampleRate,
                     double seconds, base::Error* error) override {
        Track& track = tracks_[static_cast<std::size_t>(index)];
        AudioEncoder& encoder = *track.audio;
        const PacketSink sink = sinkFor(track, error);
        // Trim what lies before time zero.
        if (seconds < 0) {
            // Example: sound starting at -0.25 s at 48000 Hz loses its first 12000 frames. When
            // that is all of it, nothing is pushed and the call succeeds.
            const std::int64_t skip = std::llround(-seconds * sampleRate);
            if (skip >= frames) return true;
            // Samples are interleaved, so skipping frames advances the pointer by frames times
            // channels.
            samples += skip * channels;
            frames -= skip;
        }
        // A gap longer than one encoder frame becomes silence, keeping the sound in step with the picture.
        const double expected = static_cast<double>(encoder.position()) / encoder.sampleRate();
        // Trimmed sound counts as starting at zero. Example: with a frame size of 1024 at 48000
        // Hz, sound at 10.5 s while the encoder is at 10.0 s is preceded by 24000 silent samples.
        // A 0.01 s gap (480 samples) is not filled.
        const double gap = std::max(0.0, seconds) - expected;
        if (gap * encoder.sampleRate() > encoder.context()->frame_size &&
            !encoder.pushSilence(std::llround(gap * encoder.sampleRate()), sink, error)) {
            return false;
        }
        AVChannelLayout layout;
        // The input is taken to use libav's default layout for that channel count.
        av_channel_layout_default(&layout, channels);
        const auto* data = reinterpret_cast<const std::uint8_t*>(samples);
        return encoder.push(&data, static_cast<int>(frames), AV_SAMPLE_FMT_S16, sampleRate, layout, sink, error);
    }

    bool finish(std::int64_t lastPictureDuration, base::Error* error) override {
        for (Track& track : tracks_) {
            const PacketSink sink = sinkFor(track, error);
            // A track holds either a video or an audio encoder, and this calls whichever it has.
            const bool finished = track.video ? track.video->finish(lastPictureDuration, sink, error)
                                              : track.audio->finish(sink, error);
            if (!finished) return false;
        }
        // packets_ counts what every sink wrote, so a movie whose encoders produced nothing fails
        // before the muxer finishes.
        if (packets_ == 0) {
            if (error) {
                *error = mediaError(MediaErrorCode::noMediaAppended,
                                    "The movie has nothing in it: no frame or sound was appended before finishing");
            }
            return false;
        }
        return muxer_->finish(error);
    }

private:
    struct Track {
        std::unique_ptr<VideoEncoder> video;
        std::unique_ptr<AudioEncoder> audio;
        int stream = -1;
    };

    int add(Track track) {
        tracks_.push_back(std::move(track));
        // The new track's number is its index.
        return static_cast<int>(tracks_.size()) - 1;
    }

    // Writes a track's packets into the file, counting them.
    PacketSink sinkFor(Track& track, base::Error* error) {
        // The track is captured by reference, so a sink must be used only during the call that
        // made it. Adding a track may reallocate tracks_.
        return [this, &track, error](AVPacket* packet) {
            ++packets_;
            // Audio uses its encoder's time base, and video the fixed one.
            const AVRational timeBase = track.video ? VideoEncoder::kTimeBase : track.audio->timeBase();
            return muxer_->write(packet, track.stream, timeBase, error);
        };
    }

    std::unique_ptr<Muxer> muxer_;
    std::vector<Track> tracks_;
    Scaler scaler_;
    std::int64_t packets_ = 0;
};

class LibavBackend final : public MediaBackend {
public:
    std::unique_ptr<MovieEncoder> createMovie(const std::string& path, const char* format,
                                              base::Error* error) override {
        // The encoder takes ownership of the muxer created for this path.
        auto muxer = Muxer::create(path, format, error);
        if (!muxer) return nullptr;
        return std::make_unique<LibavMovieEncoder>(std::move(muxer));
    }

    bool probe(const std::string& path, MovieInfo* info, base::Error* error) override {
        auto file = InputFile::open(path, error);
        if (!file) return false;
        info->durationSeconds = file->durationSeconds();
        const int video = file->bestStream(AVMEDIA_TYPE_VIDEO);
        if (video >= 0) {
            info->width = file->stream(video)->codecpar->width;
            info->height = file->stream(video)->codecpar->height;
            const AVRational rate = file->stream(video)->avg_frame_rate;
            // A rate with a zero or negative part counts as unknown, and framesPerSecond is left
            // as it was.
            if (rate.num > 0 && rate.den > 0) info->framesPerSecond = av_q2d(rate);
        }
        const int audio = file->bestStream(AVMEDIA_TYPE_AUDIO);
        if (audio >= 0) {
            info->sampleRate = file->stream(audio)->codecpar->sample_rate;
            info->channels = file->stream(audio)->codecpar->ch_layout.nb_channels;
        }
        return true;
    }

    bool decodeWhole(const std::string& path, MediaProbe* probe, base::Error* error) override {
        return internal::decodeWhole(path, probe, error);
    }

    std::unique_ptr<FrameSource> openFrames(const std::string& path, base::Error* error) override {
        return FrameReader::open(path, error);
    }

    bool transcode(const std::string& input, const std::string& output, const ExportTarget& target,
                   bool indexAtFront, const std::function<bool()>& cancelled, base::Error* error) override {
        // A new Transcoder is built and run for each call.
        return Transcoder(input, output, target, indexAtFront).run(cancelled, error);
    }

    std::unique_ptr<SoundSource> openSound(const std::string& path, int sampleRate, int channels,
                                           base::Error* error) override {
        return SoundReader::open(path, sampleRate, channels, error);
    }
};

}  // namespace

}  // namespace velk::media::internal

// The entry point that MediaBackend.cpp looks up by name. Every call returns the same backend,
// which lives until the process exits.
extern "C" VELK_EXPORT velk::media::internal::MediaBackend* velk_media_backend() {
    static velk::media::internal::LibavBackend backend;
    return &backend;
}
