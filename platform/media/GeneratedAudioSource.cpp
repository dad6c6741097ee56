/*
 * Synthesizes a sine tone or silence from a repeating 20 ms main-loop timer. Each tick,
 * deliverDue() works out how many frames the clock makes due since start. It emits the shortfall
 * beyond produced_ as one buffer, stamped at start time plus the frames produced so far. Timer
 * jitter changes buffer sizes but never the total sample count.
 */
#include <velk/media/GeneratedAudioSource.hpp>

#include <cmath>
#include <numbers>
#include <vector>

#include <velk/base/RunLoop.hpp>
#include <velk/base/Timer.hpp>
#include <velk/media/MediaError.hpp>

namespace velk::media {

namespace {

constexpr double kTickSeconds = 0.02;
constexpr double kToneHertz = 440;
constexpr double kToneLevel = 0.2;  // about -14 dB below full scale

}  // namespace

std::shared_ptr<GeneratedAudioSource> GeneratedAudioSource::makeTone(int sampleRate, int channels) {
    return std::shared_ptr<GeneratedAudioSource>(new GeneratedAudioSource(Kind::tone, sampleRate, channels));
}

std::shared_ptr<GeneratedAudioSource> GeneratedAudioSource::makeSilence(int sampleRate, int channels) {
    return std::shared_ptr<GeneratedAudioSource>(new GeneratedAudioSource(Kind::silence, sampleRate, channels));
}

GeneratedAudioSource::~GeneratedAudioSource() {
    if (timer_) timer_->invalidate();
}

bool GeneratedAudioSource::start(Handler handler, base::Error* error) {
    if (timer_) {
        if (error) *error = mediaError(MediaErrorCode::invalidState, "The audio source is already running");
        return false;
    }
    handler_ = std::move(handler);
    startTime_ = base::RunLoop::main().clock().now();
    // A restart counts from zero against a new start time.
    produced_ = 0;
    // The timer holds only a weak pointer, so it does not keep the source alive; the destructor
    // invalidates it.
    std::weak_ptr<GeneratedAudioSource> weak = std::static_pointer_cast<GeneratedAudioSource>(shared_from_this());
    timer_ = base::Timer::scheduled(kTickSeconds, true, [weak](base::Timer&) {
        if (auto source = weak.lock()) source->deliverDue();
    });
    return true;
}

void GeneratedAudioSource::stop() {
    if (!timer_) return;
    // Delivers the final partial tick before the handler is cleared.
    deliverDue();
    timer_->invalidate();
    timer_ = nullptr;
    handler_ = nullptr;
}

void GeneratedAudioSource::deliverDue() {
    const double elapsed = base::RunLoop::main().clock().now() - startTime_;
    // At 44100 Hz, 0.02 s elapsed gives 882 frames. The small margin keeps a floating-point
    // 881.9999 from losing a frame.
    const auto due = static_cast<std::int64_t>(std::floor(elapsed * sampleRate() + 1e-6));
    // Returns without a buffer when nothing new is due, or when no handler is set.
    if (due <= produced_ || !handler_) return;
    const std::int64_t frames = due - produced_;
    std::vector<std::int16_t> samples(static_cast<std::size_t>(frames * channels()), 0);
    if (kind_ == Kind::tone) {
        for (std::int64_t i = 0; i < frames; ++i) {
            const double t = static_cast<double>(produced_ + i) / sampleRate();
            // Phase comes from the absolute frame index, so the tone runs on without a break
            // across buffers.
            const auto value = static_cast<std::int16_t>(kToneLevel * 32767 * std::sin(2 * std::numbers::pi * kToneHertz * t));
            // Interleaved: every channel gets the same value.
            for (int c = 0; c < channels(); ++c) samples[static_cast<std::size_t>(i * channels() + c)] = value;
        }
    }
    const MediaTime time = MediaTime::withSeconds(startTime_, sampleRate()) + MediaTime::make(produced_, sampleRate());
    produced_ = due;
    handler_(SampleBuffer::makeAudio(std::move(samples), sampleRate(), channels(), time));
}

}  // namespace velk::media
