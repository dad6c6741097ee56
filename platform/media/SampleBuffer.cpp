/*
 * Holds either a video frame or a run of audio samples; each factory fills only its own side, and
 * length and readiness are worked out according to the type.
 */
#include <velk/media/SampleBuffer.hpp>

namespace velk::media {

std::shared_ptr<SampleBuffer> SampleBuffer::makeVideo(std::shared_ptr<PixelBuffer> pixels, MediaTime presentationTime,
                                                      MediaTime duration) {
    // Built with `new` because the constructor is private.
    std::shared_ptr<SampleBuffer> buffer(new SampleBuffer());
    buffer->type_ = MediaType::video;
    buffer->pixels_ = std::move(pixels);
    buffer->presentationTime_ = presentationTime;
    buffer->duration_ = duration;
    return buffer;
}

std::shared_ptr<SampleBuffer> SampleBuffer::makeAudio(std::vector<std::int16_t> samples, int sampleRate, int channels,
                                                      MediaTime presentationTime) {
    std::shared_ptr<SampleBuffer> buffer(new SampleBuffer());
    buffer->type_ = MediaType::audio;
    buffer->samples_ = std::move(samples);
    buffer->sampleRate_ = sampleRate;
    buffer->channels_ = channels;
    buffer->presentationTime_ = presentationTime;
    return buffer;
}

MediaTime SampleBuffer::duration() const {
    if (type_ == MediaType::video) return duration_;
    if (sampleRate_ <= 0) return MediaTime::invalid();
    // Audio length is frames over the sample rate: 88200 interleaved samples in stereo at 44100 Hz
    // give 44100 frames, one second.
    return MediaTime::make(frameCount(), sampleRate_);
}

bool SampleBuffer::dataIsReady() const {
    // Every buffer needs a numeric time; video then needs pixels, audio a rate, channels and at
    // least one frame.
    if (!presentationTime_.isNumeric()) return false;
    if (type_ == MediaType::video) return pixels_ != nullptr;
    return sampleRate_ > 0 && channels_ > 0 && frameCount() > 0;
}

std::int64_t SampleBuffer::frameCount() const {
    // Integer division drops a partial frame (5 samples in 2 channels give 2), and zero channels
    // give 0 instead of dividing by zero.
    return channels_ > 0 ? static_cast<std::int64_t>(samples_.size()) / channels_ : 0;
}

}  // namespace velk::media
