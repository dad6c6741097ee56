/*
 * Records from an ALSA capture device opened non-blocking. start prepares the device and launches
 * a thread that waits for sound, reads blocks of up to 1024 frames, and hands each block to the
 * handler as an audio buffer. Each buffer's time is the clock's reading at thread start plus the
 * frames counted so far. stop clears the flag, joins the thread and drops pending frames; the
 * destructor stops before it closes the device, so the thread never reads a closed handle.
 */
#include <velk/media/internal/DeviceAudioSource.hpp>

#include <vector>

#include <velk/base/RunLoop.hpp>
#include <velk/media/MediaError.hpp>
#include <velk/media/internal/AlsaLibrary.hpp>

namespace velk::media::internal {

namespace {

// The most frames read at once: 1024 at 48000 Hz is about 21 ms.
constexpr snd_pcm_uframes_t kPeriodFrames = 1024;

}  // namespace

std::shared_ptr<DeviceAudioSource> DeviceAudioSource::open(const std::string& device, int sampleRate, int channels,
                                                           base::Error* error) {
    snd_pcm_t* pcm = AlsaLibrary::openDevice(device, SND_PCM_STREAM_CAPTURE, SND_PCM_NONBLOCK, sampleRate, channels,
                                             "audio capture device", error);
    if (!pcm) return nullptr;
    return std::shared_ptr<DeviceAudioSource>(new DeviceAudioSource(*AlsaLibrary::shared(), pcm, sampleRate, channels));
}

DeviceAudioSource::~DeviceAudioSource() {
    stop();
    alsa_.close(pcm_);
}

bool DeviceAudioSource::start(Handler handler, base::Error* error) {
    if (running_) {
        if (error) *error = mediaError(MediaErrorCode::invalidState, "The audio source is already running");
        return false;
    }
    const int result = alsa_.prepare(pcm_);
    if (result < 0) {
        if (error) {
            *error = mediaError(MediaErrorCode::noDevice, std::string("Could not start capturing sound: ") +
                                                              alsa_.errorText(result));
        }
        return false;
    }
    running_ = true;
    // running_ is set before the thread starts, so its loop does not end at once.
    thread_ = std::thread([this, handler = std::move(handler)] { capture(handler); });
    return true;
}

void DeviceAudioSource::stop() {
    running_ = false;
    // With no thread running, whether never started or already stopped, only the drop happens.
    if (thread_.joinable()) thread_.join();
    alsa_.drop(pcm_);
}

void DeviceAudioSource::capture(Handler handler) {
    // Held while read: the main thread may swap the loop's clock meanwhile.
    const double start = base::RunLoop::main().sharedClock()->now();
    std::int64_t captured = 0;
    std::vector<std::int16_t> block(kPeriodFrames * static_cast<std::size_t>(channels()));
    alsa_.start(pcm_);
    while (running_) {
        // The 100 ms timeout lets the loop see a cleared running_ soon, even when no sound comes.
        // A wait error re-prepares the device.
        if (alsa_.wait(pcm_, 100) < 0) alsa_.prepare(pcm_);
        const snd_pcm_sframes_t frames = alsa_.read(pcm_, block.data(), kPeriodFrames);
        // The non-blocking read answers -EAGAIN when no frames are ready yet.
        if (frames == -EAGAIN) continue;
        if (frames < 0) {
            alsa_.recover(pcm_, static_cast<int>(frames), 1);  // an overrun: carry on from now
            continue;
        }
        // A read may return fewer than 1024 frames, so only those are copied: 300 stereo frames
        // give 600 samples.
        std::vector<std::int16_t> samples(block.begin(), block.begin() + frames * channels());
        // Times come from the frame count, not from the clock at each block, so they are evenly
        // spaced. For example, a start of 2.0 s at 48000 Hz gives 2.1 s after 4800 frames.
        const MediaTime time = MediaTime::withSeconds(start, sampleRate()) + MediaTime::make(captured, sampleRate());
        captured += frames;
        handler(SampleBuffer::makeAudio(std::move(samples), sampleRate(), channels(), time));
    }
}

}  // namespace velk::media::internal
