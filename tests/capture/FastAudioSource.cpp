/*
 * Implements a test microphone that produces a sine tone faster than real time. A repeating
 * 0.05-second main-loop timer calls deliverDue, which works out the frames due from elapsed clock
 * time times speed and passes only the new ones to the handler. start records the start time and
 * resets the count. stop first delivers whatever is due, then drops the timer and the handler,
 * which makes isRunning false.
 */
#include "FastAudioSource.hpp"

#include <cmath>
#include <vector>

#include <velk/base/RunLoop.hpp>
#include <velk/base/Timer.hpp>

namespace velk::testing {

FastAudioSource::~FastAudioSource() {
    if (timer_) timer_->invalidate();
}

bool FastAudioSource::start(Handler handler, base::Error*) {
    handler_ = std::move(handler);
    startTime_ = base::RunLoop::main().clock().now();
    delivered_ = 0;
    // The timer holds only a weak reference, so it never keeps the source alive, and its ticks do
    // nothing once the source is gone.
    std::weak_ptr<AudioSource> weak = weak_from_this();
    timer_ = base::Timer::scheduled(0.05, true, [weak](base::Timer&) {
        if (auto source = weak.lock()) static_cast<FastAudioSource&>(*source).deliverDue();
    });
    return true;
}

void FastAudioSource::stop() {
    if (!timer_) return;
    deliverDue();
    timer_->invalidate();
    timer_ = nullptr;
    handler_ = nullptr;
}

void FastAudioSource::deliverDue() {
    const double elapsed = base::RunLoop::main().clock().now() - startTime_;
    // For example, at 48000 Hz and speed 10, 0.05 s elapsed gives 24000 frames due. The epsilon
    // keeps a product that should be whole, but lands just below it, from being floored one frame
    // short.
    const auto due = static_cast<std::int64_t>(std::floor(elapsed * speed_ * sampleRate() + 1e-6));
    if (due <= delivered_ || !handler_) return;
    const std::int64_t frames = due - delivered_;
    std::vector<std::int16_t> samples(static_cast<std::size_t>(frames * channels()));
    for (std::size_t i = 0; i < samples.size(); ++i) {
        // Samples are interleaved, so index i belongs to frame delivered_ + i / channels, and
        // every channel of a frame gets the same value.
        const double t = static_cast<double>(delivered_ + static_cast<std::int64_t>(i) / channels()) / sampleRate();
        samples[i] = static_cast<std::int16_t>(6000 * std::sin(2 * M_PI * 440 * t));
    }
    // Each buffer is stamped with the start time plus the frames already delivered, so consecutive
    // buffers join up no matter when the timer fired.
    const auto time = media::MediaTime::withSeconds(startTime_, sampleRate()) + media::MediaTime::make(delivered_, sampleRate());
    delivered_ = due;
    handler_(media::SampleBuffer::makeAudio(std::move(samples), sampleRate(), channels(), time));
}

}  // namespace velk::testing
