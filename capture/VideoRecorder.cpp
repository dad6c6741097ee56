/*
 * Records the key window into a movie. The display link's callback reaches writeVideoFrame through
 * perform("writeVideoFrame"), and that hands the refresh's time to the serial render queue.
 * renderFrame takes a pooled buffer, has the main run loop draw the window into it while it waits,
 * then passes the buffer to the append queue. Two binary semaphores allow at most one frame
 * rendering and one appending at a time. stopRecording queues the finish behind both queues.
 * customSetUp must run before startRecording, which needs its window, size and scale.
 */
#include <velk/capture/VideoRecorder.hpp>

#include <cmath>

#include <velk/base/RunLoop.hpp>
#include <velk/base/SerialQueue.hpp>
#include <velk/media/DisplayLink.hpp>
#include <velk/media/MediaError.hpp>
#include <velk/media/MovieWriter.hpp>
#include <velk/media/MovieWriterInput.hpp>
#include <velk/media/PixelBuffer.hpp>
#include <velk/media/PixelBufferAdaptor.hpp>
#include <velk/media/PixelBufferPool.hpp>
#include <velk/media/VideoSettings.hpp>
#include <velk/ui/Application.hpp>
#include <velk/ui/Renderer.hpp>
#include <velk/ui/Screen.hpp>
#include <velk/ui/Window.hpp>

namespace velk {
namespace {

// Frame times count milliseconds.
constexpr std::int32_t kTimescale = 1000;

// Rounds points times scale up to whole pixels; the tiny epsilon stops a product that lands a hair
// above an integer from gaining a pixel, e.g. 390 points at scale 3 gives 1170, and 100.5 at scale
// 2 gives 201.
int pixels(double points, double scale) { return static_cast<int>(std::ceil(points * scale - 1e-6)); }

}  // namespace

// Rendering and appending each get a serial queue, so each stays in order and a render never waits
// on an append.
VideoRecorder::VideoRecorder()
    : renderQueue(std::make_unique<base::SerialQueue>("com.velk.record.render")),
      appendPixelBufferQueue(std::make_unique<base::SerialQueue>("com.velk.record.append")) {
    // Registered actions let perform() reach these methods by name, as the display link's callback
    // does.
    registerAction("customSetUp", [this](const std::shared_ptr<base::Object>&) { customSetUp(); });
    registerAction("writeVideoFrame", [this](const std::shared_ptr<base::Object>&) { writeVideoFrame(); });
}

VideoRecorder::~VideoRecorder() {
    // Refreshes stop first, so no new frame is handed to the render queue.
    if (displayLink) displayLink->invalidate();
    {
        // A frame waiting for the main queue, which is here, gives up.
        std::lock_guard lock(drawMutex_);
        closing_ = true;
    }
    // A render queue blocked in drawWindowOnMain wakes, sees closing_, returns false and drops its
    // frame.
    drawDone_.notify_all();
    // The queues are released before the adaptor, input and writer that their jobs use.
    renderQueue.reset();
    appendPixelBufferQueue.reset();
    avAdaptor.reset();
    videoWriterInput.reset();
    videoWriter.reset();
}

void VideoRecorder::customSetUp() {
    mainwindow = ui::Application::shared().keyWindow();
    // Without a key window the size is zero, and startRecording then refuses to start.
    viewSize = mainwindow ? mainwindow->frame().size : gfx::Size{};
    scale = gfx::Image::scaleWithin(viewSize, ui::Screen::main().scale(), media::VideoSettings::kMaxFramePixels);
}

bool VideoRecorder::startRecording(base::Error* error) {
    // Fills the caller's error only when one was passed and always yields false, so each check
    // below is a single return.
    const auto refuse = [error](media::MediaErrorCode code, std::string reason) {
        if (error) *error = media::mediaError(code, std::move(reason));
        return false;
    };
    // stopping_ stays set until the previous movie's finish is reported on the main queue, so a
    // new start cannot overlap it.
    if (isRecording || stopping_) return refuse(media::MediaErrorCode::invalidState, "A view recording is running");
    if (!mainwindow || viewSize.width <= 0 || viewSize.height <= 0 || scale <= 0) {
        return refuse(media::MediaErrorCode::invalidState, "There is no key window to record");
    }
    if (!outputVideoPath) return refuse(media::MediaErrorCode::cannotCreateFile, "No path was given for the recording");
    // MovieWriter::create fills the error itself, so a failure returns without adding a reason.
    auto writer = media::MovieWriter::create(*outputVideoPath, media::FileType::mp4, error);
    if (!writer) return false;
    // The frame size is the window in pixels, e.g. 390 by 844 points at scale 3 gives 1170 by
    // 2532.
    const int width = pixels(viewSize.width, scale);
    const int height = pixels(viewSize.height, scale);
    auto input = media::MovieWriterInput::makeVideo({.width = width, .height = height, .frameRate = framesPerSecond});
    input->setExpectsMediaDataInRealTime(true);
    writer->addInput(input);
    // Until the writer has started, no member is replaced, so a failed start leaves the previous
    // recording's objects in place.
    if (!writer->startWriting()) {
        if (error) *error = writer->error().value_or(base::Error{});
        return false;
    }
    // The session starts at zero because each frame's time is measured from the first rendered
    // frame.
    writer->startSession(media::MediaTime::zero());
    videoWriter = std::move(writer);
    videoWriterInput = std::move(input);
    avAdaptor = std::make_shared<media::PixelBufferAdaptor>(videoWriterInput, width, height);
    outputBufferPool = avAdaptor->pixelBufferPool();
    appended_ = 0;
    // firstTimeStamp belongs to the render queue, so it is reset there; this job is queued before
    // the display link starts, so it runs ahead of any frame of this recording.
    renderQueue->async([this] { firstTimeStamp = 0; });
    // The callback holds the recorder weakly, so a running link does not keep it alive, and a
    // refresh after it is gone does nothing.
    auto weak = weak_from_this();
    displayLink = media::DisplayLink::create(
        [weak](media::DisplayLink&) {
            if (auto self = weak.lock()) self->perform("writeVideoFrame");
        },
        framesPerSecond);
    displayLink->start();
    isRecording = true;
    return true;
}

void VideoRecorder::stopRecording(Completion completion) {
    // Even without a recording, the completion runs later on the main run loop with an
    // invalidState error, never from inside this call.
    if (!isRecording) {
        const auto error = media::mediaError(media::MediaErrorCode::invalidState, "No view recording is running");
        base::RunLoop::main().async([completion, error] { completion(error); });
        return;
    }
    isRecording = false;
    stopping_ = true;
    // writeVideoFrame also checks displayLink, so a callback already queued finds it gone and does
    // nothing.
    displayLink->invalidate();
    displayLink.reset();
    auto weak = std::weak_ptr<base::Object>(weak_from_this());
    // The writer is captured so it outlives both the recorder and a later start's replacement of
    // videoWriter.
    auto writer = videoWriter;
    // Whatever thread finishWriting calls it on, it hops to the main run loop. There it clears
    // stopping_ if the recorder still lives, and reports success only for a completed status,
    // otherwise the writer's error or a writeFailed one.
    const auto finished = [weak, writer, completion] {
        base::RunLoop::main().async([weak, writer, completion] {
            if (auto self = std::static_pointer_cast<VideoRecorder>(weak.lock())) self->stopping_ = false;
            if (writer->status() == media::MovieWriter::Status::completed) return completion(std::nullopt);
            completion(writer->error().value_or(
                media::mediaError(media::MediaErrorCode::writeFailed, "The view recording could not be completed")));
        });
    };
    // Behind the frame being rendered and its append, on the queues that run them.
    renderQueue->async([append = appendPixelBufferQueue.get(), writer, finished] {
        // The inner job is queued only once the render queue reaches the outer one, so the last
        // frame's append is already ahead of it.
        append->async([writer, finished] { writer->finishWriting(finished); });
    });
}

void VideoRecorder::writeVideoFrame() {
    // try_acquire takes the render slot without waiting; renderFrame releases it on every path.
    if (!displayLink || !frameRenderingSemaphore.try_acquire()) return;  // the previous frame is still rendering
    // The time is read at the refresh, not when the render queue gets to it, so a late render
    // keeps its own time.
    const double timestamp = displayLink->timestamp();
    renderQueue->async([this, timestamp] { renderFrame(timestamp); });
}

void VideoRecorder::renderFrame(double timestamp) {
    // An input that is not set or not ready drops the frame and frees the render slot.
    if (!videoWriterInput || !videoWriterInput->isReadyForMoreMediaData()) {
        frameRenderingSemaphore.release();
        return;
    }
    // The first rendered frame becomes zero, e.g. refreshes at 100.0 and 100.0167 seconds give 0
    // and 0.0167 seconds, kept in thousandths.
    if (firstTimeStamp == 0) firstTimeStamp = timestamp;
    const media::MediaTime time = media::MediaTime::withSeconds(timestamp - firstTimeStamp, kTimescale);
    std::shared_ptr<media::PixelBuffer> buffer;
    std::unique_ptr<gfx::Canvas> context = makePixelBufferContext(buffer);
    // Blocks this queue until the main run loop has drawn the window, or until the recorder is
    // closing.
    const bool drawn = drawWindowOnMain(*context);
    // The canvas over the buffer's memory ends before that memory is unlocked or handed on.
    context.reset();
    // Only a drawn frame tries for the append slot, without waiting; appendFrame frees it.
    const bool appending = drawn && pixelAppendSemaphore.try_acquire();
    if (!appending) {
        buffer->unlockBaseAddress();  // dropped: the buffer goes back to the pool
    }
    // Open for the next refresh before the append can report this frame, so whoever waits for the frame
    // finds the recorder ready for the next one.
    frameRenderingSemaphore.release();
    if (appending) {
        // The job takes the buffer and unlocks it once the append is done.
        appendPixelBufferQueue->async([this, buffer = std::move(buffer), time] { appendFrame(buffer, time); });
    }
}

bool VideoRecorder::drawWindowOnMain(gfx::Canvas& canvas) {
    {
        std::lock_guard lock(drawMutex_);
        // drawn_ is cleared under the lock before the job is queued, so the wait below cannot see
        // the previous frame's true.
        drawn_ = false;
    }
    // The canvas goes by pointer because the job cannot own it; the weak reference lets a recorder
    // already gone skip the drawing.
    base::RunLoop::main().async([weak = weak_from_this(), canvas = &canvas] {
        auto self = std::static_pointer_cast<VideoRecorder>(weak.lock());
        if (!self) return;
        // The render queue waits for this, so the canvas is alive.
        if (const auto& window = self->mainwindow) {
            // Pending layout is applied first, so the frame shows the window's current
            // arrangement.
            window->layoutIfNeeded();
            ui::Renderer::drawContents(*canvas, *window);
        }
        {
            std::lock_guard lock(self->drawMutex_);
            self->drawn_ = true;
        }
        self->drawDone_.notify_all();
    });
    std::unique_lock lock(drawMutex_);
    // The predicate rechecks under the lock, so a spurious wakeup or a notification sent before
    // the wait began is handled.
    drawDone_.wait(lock, [this] { return drawn_ || closing_; });
    // Woken only by closing_, it returns false and the frame is dropped.
    return drawn_;
}

void VideoRecorder::appendFrame(const std::shared_ptr<media::PixelBuffer>& buffer, media::MediaTime time) {
    // A cleared adaptor counts as a failed append; either way the buffer is unlocked and the slot
    // freed, so one failure does not block later frames.
    const bool appended = avAdaptor && avAdaptor->append(buffer, time);
    buffer->unlockBaseAddress();
    // appended_ is atomic because appendedFrameCount can read it from any queue.
    if (appended) ++appended_;
    pixelAppendSemaphore.release();
}

std::unique_ptr<gfx::Canvas> VideoRecorder::makePixelBufferContext(std::shared_ptr<media::PixelBuffer>& pixelBuffer) {
    pixelBuffer = outputBufferPool->createPixelBuffer();
    // The buffer stays locked until renderFrame drops it or appendFrame has appended it.
    pixelBuffer->lockBaseAddress();
    // The canvas draws in points from the top left, as the window lays itself out; a recycled buffer still holds an
    // older frame, which it clears where the window leaves it bare.
    return std::make_unique<gfx::Canvas>(pixelBuffer->baseAddress(), pixelBuffer->width(), pixelBuffer->height(),
                                         pixelBuffer->bytesPerRow(), scale);
}

}  // namespace velk
