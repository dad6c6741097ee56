/*
 * Records the screen as one shared recorder: startCapture() optionally asks permission, then
 * begin() runs on the main thread to set up a pixel pool, a silent app-audio source, an optional
 * microphone and a display link that draws every visible window into a pooled buffer. Every
 * completion and buffer reaches callers through one serial queue, so handler calls never overlap
 * and a start's completion precedes its first buffer. The idle, starting and recording states are
 * guarded by `mutex_`, and each start gets a session number so that late permission answers and
 * repeated stops leave newer captures alone.
 */
#include <velk/media/ScreenCapture.hpp>

#include <cmath>

#include <velk/base/RunLoop.hpp>
#include <velk/base/SerialQueue.hpp>
#include <velk/gfx/Canvas.hpp>
#include <velk/media/AudioSource.hpp>
#include <velk/media/DisplayLink.hpp>
#include <velk/media/GeneratedAudioSource.hpp>
#include <velk/media/MediaError.hpp>
#include <velk/media/PixelBufferPool.hpp>
#include <velk/media/VideoSettings.hpp>
#include <velk/ui/Application.hpp>
#include <velk/ui/Renderer.hpp>
#include <velk/ui/Screen.hpp>
#include <velk/ui/Window.hpp>

namespace velk::media {

namespace {

// Both audio sources run in mono at this rate.
constexpr int kAudioSampleRate = 44100;

}  // namespace

ScreenCapture& ScreenCapture::shared() {
    // A function-local static, so there is one recorder for the process.
    static ScreenCapture capture;
    return capture;
}

// The one queue every completion and buffer goes through.
ScreenCapture::ScreenCapture() : queue_(std::make_unique<base::SerialQueue>("velk.media.capture")) {}

ScreenCapture::~ScreenCapture() = default;

void ScreenCapture::setMicrophoneEnabled(bool enabled) {
    std::lock_guard lock(mutex_);
    microphoneEnabled_ = enabled;
}

bool ScreenCapture::isMicrophoneEnabled() const {
    std::lock_guard lock(mutex_);
    return microphoneEnabled_;
}

void ScreenCapture::setScale(double scale) {
    std::lock_guard lock(mutex_);
    // Non-positive values are ignored; scale and frame rate are read when a capture begins, so
    // changes reach the next capture.
    if (scale > 0) scale_ = scale;
}

void ScreenCapture::setFramesPerSecond(double framesPerSecond) {
    std::lock_guard lock(mutex_);
    if (framesPerSecond > 0) framesPerSecond_ = framesPerSecond;
}

void ScreenCapture::setPermissionPrompt(PermissionPrompt prompt) {
    std::lock_guard lock(mutex_);
    prompt_ = std::move(prompt);
}

bool ScreenCapture::isRecording() const {
    std::lock_guard lock(mutex_);
    return state_ == State::recording;
}

void ScreenCapture::complete(const Completion& completion, std::optional<base::Error> error) {
    // Completions always run on the queue, never on the caller's thread, and may be empty.
    queue_->async([completion, error = std::move(error)] {
        if (completion) completion(error);
    });
}

void ScreenCapture::startCapture(CaptureHandler handler, Completion completion) {
    PermissionPrompt prompt;
    std::uint64_t session;
    {
        std::lock_guard lock(mutex_);
        if (state_ != State::idle) {
            // A start while another is starting or recording fails and changes nothing.
            return complete(completion, mediaError(MediaErrorCode::invalidState, "A screen capture is already running"));
        }
        state_ = State::starting;
        // A new number per start, checked by the answer and by begin().
        session = ++session_;
        // Copied so the prompt runs outside the lock.
        prompt = prompt_;
    }
    auto answer = [this, session, handler = std::move(handler), completion = std::move(completion)](bool granted) {
        if (!granted) {
            {
                // An answer that comes after its start was stopped leaves a newer start alone.
                std::lock_guard lock(mutex_);
                if (session == session_ && state_ == State::starting) state_ = State::idle;
            }
            return complete(completion, mediaError(MediaErrorCode::permissionDenied,
                                                   "The user declined to let the application record the screen"));
        }
        // Windows are drawn, and sources started, on the main thread.
        base::RunLoop::main().async([this, session, handler, completion] { begin(session, handler, completion); });
    };
    if (prompt) {
        prompt(answer);
    } else {
        // Without a prompt, permission counts as granted at once.
        answer(true);
    }
}

void ScreenCapture::begin(std::uint64_t session, CaptureHandler handler, Completion completion) {
    double scale, framesPerSecond;
    bool microphone;
    {
        std::lock_guard lock(mutex_);
        if (session != session_ || state_ != State::starting) return;  // stopped before it began
        state_ = State::recording;
        handler_ = std::move(handler);
        scale = scale_;
        framesPerSecond = framesPerSecond_;
        microphone = microphoneEnabled_;
    }
    const gfx::Size points = ui::Screen::main().bounds().size;
    // The pool's width and height subtract 1e-6 before rounding up, so a product that is whole
    // apart from rounding error does not gain a pixel: 390 × 3 computed as 1170.0000001 stays
    // 1170.
    scale = gfx::Image::scaleWithin(points, scale, VideoSettings::kMaxFramePixels);
    pool_ = PixelBufferPool::create(static_cast<int>(std::ceil(points.width * scale - 1e-6)),
                                    static_cast<int>(std::ceil(points.height * scale - 1e-6)));
    // Queued before any source starts, and the serial queue keeps that order.
    complete(completion, std::nullopt);  // delivered ahead of the first buffer

    // Builds a handler per source that tags its buffers with that source's type.
    auto sourceHandler = [this](SampleBufferType type) {
        return [this, type](const std::shared_ptr<SampleBuffer>& buffer) { deliver(buffer, type); };
    };
    // App audio is always a silent mono track, started whatever the microphone setting.
    appAudio_ = GeneratedAudioSource::makeSilence(kAudioSampleRate, 1);
    appAudio_->start(sourceHandler(SampleBufferType::audioApp));
    if (microphone) {
        microphone_ = AudioSource::makeDefault(kAudioSampleRate, 1);
        base::Error error;
        // A microphone that fails to start is reported through the handler with a null buffer; the
        // capture carries on.
        if (!microphone_->start(sourceHandler(SampleBufferType::audioMic), &error)) {
            // The capture goes on without sound from the microphone; the handler hears why.
            queue_->async([this, error] {
                if (handler_) handler_(nullptr, SampleBufferType::audioMic, error);
            });
        }
    }
    // Each tick draws one frame, stamped with the link's timestamp.
    link_ = DisplayLink::create([this](DisplayLink& link) { captureFrame(link.timestamp()); }, framesPerSecond);
    link_->start();
}

void ScreenCapture::captureFrame(double timestamp) {
    auto pixels = pool_->createPixelBuffer();
    pixels->lockBaseAddress();
    // Pixels per point, matching the pool's size to the screen's width in points.
    const double scale = pixels->width() / ui::Screen::main().bounds().width();
    {
        // The pool's buffers come back holding an older frame: the canvas clears what the windows leave bare.
        gfx::Canvas canvas(pixels->baseAddress(), pixels->width(), pixels->height(), pixels->bytesPerRow(), scale);
        for (const auto& window : ui::Application::shared().windows()) {
            // Hidden windows are left out of the frame.
            if (window->isHidden()) continue;
            window->layoutIfNeeded();
            canvas.save();
            // Places each window by its frame origin minus its bounds origin: frame x 100 with
            // bounds x 20 shifts by 80.
            canvas.translate(window->frame().x() - window->bounds().x(), window->frame().y() - window->bounds().y());
            ui::Renderer::drawContents(canvas, *window);
            canvas.restore();
        }
    }
    pixels->unlockBaseAddress();
    // Timescale 600.
    deliver(SampleBuffer::makeVideo(std::move(pixels), MediaTime::withSeconds(timestamp, 600)), SampleBufferType::video);
}

void ScreenCapture::deliver(const std::shared_ptr<SampleBuffer>& buffer, SampleBufferType type) {
    queue_->async([this, buffer, type] {
        CaptureHandler handler;
        {
            std::lock_guard lock(mutex_);
            // Read at delivery time, so buffers queued after a stop has cleared the handler are
            // dropped.
            handler = handler_;
        }
        if (handler) handler(buffer, type, std::nullopt);
    });
}

void ScreenCapture::stopCapture(Completion completion) {
    std::uint64_t session;
    {
        std::lock_guard lock(mutex_);
        // Stopping with nothing running fails.
        if (state_ == State::idle) {
            return complete(completion, mediaError(MediaErrorCode::invalidState, "No screen capture is running"));
        }
        if (state_ == State::starting) {
            // Nothing has been set up yet; returning to idle makes the pending answer or begin()
            // do nothing.
            state_ = State::idle;
            return complete(completion, std::nullopt);
        }
        // Remembered so the later reset only touches this capture.
        session = session_;
    }
    base::RunLoop::main().async([this, session, completion] {
        // The sources and link are torn down on the main thread, where begin() made them.
        if (link_) link_->invalidate();
        if (microphone_) microphone_->stop();  // hands over the sound heard up to now
        if (appAudio_) appAudio_->stop();
        link_ = nullptr;
        microphone_ = nullptr;
        appAudio_ = nullptr;
        // Queued behind every buffer delivered so far, so the handler still receives those before
        // it is cleared and the completion runs.
        queue_->async([this, session, completion] {
            {
                // A second stop of the same capture must not end one started after the first.
                std::lock_guard lock(mutex_);
                if (session == session_) {
                    state_ = State::idle;
                    handler_ = nullptr;
                }
            }
            if (completion) completion(std::nullopt);
        });
    });
}

}  // namespace velk::media
