/*
 * Plays sound on a worker thread driven by a command counter under one mutex. play and stop set
 * the wanted state, bump command_ and wake the thread. The thread snapshots that state, drops what
 * the output still holds, and streams blocks until a newer command arrives. The first play starts
 * the thread, which opens the output and the source lazily and keeps them across plays; if either
 * fails to open, failed_ makes every later play silent. The destructor posts a quit command and
 * joins the thread.
 */
#include <velk/media/internal/SoundPlayback.hpp>

#include <atomic>
#include <vector>

#include <velk/base/Console.hpp>
#include <velk/media/AudioOutput.hpp>
#include <velk/media/internal/MediaBackend.hpp>

namespace velk::media::internal {

namespace {

// About 23 ms at 44.1 kHz: a pause or a seek waits at most this long for the thread to notice it.
constexpr std::int64_t kBlockFrames = 1024;

// A machine without sound says so once, not on every play.
void sayNoSound(const base::Error& error) {
    // Static and shared by every player, so the message appears once per process however many
    // players fail.
    static std::atomic<bool> said{false};
    if (!said.exchange(true)) base::console().print(error.description + "; playing without sound");
}

}  // namespace

SoundPlayback::SoundPlayback(std::string path, int sampleRate, int channels)
    : path_(std::move(path)), sampleRate_(sampleRate), channels_(channels) {}

SoundPlayback::~SoundPlayback() {
    {
        std::lock_guard lock(mutex_);
        // Set together with a new command so that the wait predicate sees a change and the loop
        // exits before doing any more playback.
        quit_ = true;
        ++command_;
    }
    wake_.notify_one();
    if (thread_.joinable()) thread_.join();
}

void SoundPlayback::play(double seconds) {
    {
        std::lock_guard lock(mutex_);
        playing_ = true;
        from_ = seconds;
        ++command_;
        // The thread is started under the lock, so two concurrent plays cannot both start it.
        if (!thread_.joinable()) thread_ = std::thread([this] { run(); });
    }
    wake_.notify_one();
}

void SoundPlayback::stop() {
    {
        std::lock_guard lock(mutex_);
        // A stop while idle changes nothing and does not wake the thread.
        if (!playing_) return;
        playing_ = false;
        ++command_;
    }
    wake_.notify_one();
}

// playFrom calls this between blocks, so a newer play, stop or quit makes it return within one
// block.
bool SoundPlayback::current(std::uint64_t command) {
    std::lock_guard lock(mutex_);
    return command_ == command;
}

void SoundPlayback::run() {
    std::unique_lock lock(mutex_);
    // command_ is already at least 1 when the thread starts, so the first wait returns at once.
    std::uint64_t handled = 0;
    for (;;) {
        wake_.wait(lock, [&] { return command_ != handled; });
        if (quit_) break;
        handled = command_;
        const bool playing = playing_;
        const double from = from_;
        // Unlocked while decoding and writing so that play, stop and current can take the mutex;
        // only the snapshot above is used.
        lock.unlock();
        // Sound queued for the previous command is dropped before playing anew or after a stop.
        if (output_) output_->discard();
        if (playing && open()) playFrom(from, handled);
        lock.lock();
    }
    lock.unlock();
    if (output_) output_->discard();
}

bool SoundPlayback::open() {
    if (failed_) return false;
    base::Error error;
    if (!output_ && !(output_ = AudioOutput::makeDefault(sampleRate_, channels_, &error))) {
        failed_ = true;
        sayNoSound(error);
        return false;
    }
    MediaBackend* backend = source_ ? nullptr : mediaBackend(&error);
    if (!source_ && !(source_ = backend ? backend->openSound(path_, sampleRate_, channels_, &error) : nullptr)) {
        failed_ = true;
        base::console().print(error.description + "; playing without sound");
        return false;
    }
    return true;
}

void SoundPlayback::playFrom(double seconds, std::uint64_t command) {
    if (!source_->seek(seconds)) return;
    // Interleaved, so 1024 frames of stereo take 2048 samples.
    std::vector<std::int16_t> block(static_cast<std::size_t>(kBlockFrames * channels_));
    while (current(command)) {
        const std::int64_t frames = source_->read(block.data(), kBlockFrames);
        // 0 is the end of the sound and -1 a broken file; either way the queued sound finishes
        // playing and the thread waits for the next command.
        if (frames <= 0) {
            output_->drain();
            return;
        }
        if (!output_->write(block.data(), frames)) {
            base::console().print("The sound output failed; playing without sound");
            failed_ = true;
            // The failed output is released and failed_ keeps open from trying again.
            output_.reset();
            return;
        }
    }
}

}  // namespace velk::media::internal
