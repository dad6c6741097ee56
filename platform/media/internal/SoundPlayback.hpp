#pragma once
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

namespace velk::media {
class AudioOutput;
}

namespace velk::media::internal {

class SoundSource;

// Plays a file's sound through the default audio output on a thread of its own, which decodes and writes, so
// the caller's thread never waits for either. The output and the decoder are opened on that thread at the
// first play and kept; without an output nothing is heard, once said on the console.
class SoundPlayback {
public:
    SoundPlayback(std::string path, int sampleRate, int channels);
    ~SoundPlayback();
    SoundPlayback(const SoundPlayback&) = delete;
    SoundPlayback& operator=(const SoundPlayback&) = delete;

    // Plays from `seconds` to the end, in place of what was playing.
    void play(double seconds);
    // Stops what is playing and forgets what the output has not played yet.
    void stop();

private:
    void run();
    void playFrom(double seconds, std::uint64_t command);
    bool open();
    bool current(std::uint64_t command);

    const std::string path_;
    const int sampleRate_;
    const int channels_;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::uint64_t command_ = 0;  // counts play() and stop() calls
    bool playing_ = false;
    double from_ = 0;
    bool quit_ = false;
    std::thread thread_;
    // The thread's own.
    std::shared_ptr<AudioOutput> output_;
    std::unique_ptr<SoundSource> source_;
    bool failed_ = false;
};

}  // namespace velk::media::internal
