#pragma once
#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <semaphore>
#include <string>

#include <velk/base/Error.hpp>
#include <velk/base/Object.hpp>
#include <velk/gfx/Canvas.hpp>
#include <velk/gfx/Geometry.hpp>
#include <velk/media/MediaTime.hpp>

namespace velk::base {
class SerialQueue;
}
namespace velk::media {
class DisplayLink;
class MovieWriter;
class MovieWriterInput;
class PixelBuffer;
class PixelBufferAdaptor;
class PixelBufferPool;
}  // namespace velk::media
namespace velk::ui {
class Window;
}

namespace velk {

// Records the key window by drawing it itself, once per display refresh, into pooled pixel buffers that it
// appends to a movie. A refresh that finds the previous frame still rendering, or a frame that finds the
// previous append still running, is dropped rather than queued. Rendering and appending run on serial
// queues of their own; only the drawing of the window happens on the main queue. Start, stop and the set-up
// belong to the main queue.
class VideoRecorder : public base::Object {
public:
    using Completion = std::function<void(std::optional<base::Error> error)>;

    VideoRecorder();
    ~VideoRecorder() override;

    std::string className() const override { return "VideoRecorder"; }

    // Main queue only.
    std::shared_ptr<ui::Window> mainwindow;
    bool isRecording = false;
    std::shared_ptr<media::DisplayLink> displayLink;
    // Display refreshes per second while recording.
    double framesPerSecond = 60;
    std::optional<std::string> outputVideoPath;

    // Set by the start and kept until the next one.
    std::shared_ptr<media::MovieWriter> videoWriter;
    std::shared_ptr<media::MovieWriterInput> videoWriterInput;
    std::shared_ptr<media::PixelBufferAdaptor> avAdaptor;
    std::shared_ptr<media::PixelBufferPool> outputBufferPool;
    // Fixed by customSetUp(): later changes of the window's size are not picked up.
    gfx::Size viewSize;
    double scale = 0;

    // Takes the key window, its size and the screen's scale (lower for a window whose frames would pass
    // media::VideoSettings::kMaxFramePixels).
    void customSetUp();
    // Opens the movie at outputVideoPath (a buffer the window's size in pixels per frame) and starts the
    // display link. False, with the reason, without a window from customSetUp(), without a path, while a
    // recording runs or stops, or when the movie cannot be made.
    bool startRecording(base::Error* error = nullptr);
    // Ends the refreshes and completes the movie after the frame in flight; never waits. The completion runs
    // on the main queue, with an error when there is no playable movie.
    void stopRecording(Completion completion);
    // The display link's step: hands the refresh to the render queue unless a frame is still rendering.
    void writeVideoFrame();
    // A buffer from the pool, cleared and locked, and a canvas over its memory in the window's points.
    std::unique_ptr<gfx::Canvas> makePixelBufferContext(std::shared_ptr<media::PixelBuffer>& pixelBuffer);

    // Frames handed to the movie so far.
    std::size_t appendedFrameCount() const { return appended_; }

private:
    // Render queue.
    void renderFrame(double timestamp);
    // Draws the window on the main queue and waits for it; false when the recorder is going away.
    bool drawWindowOnMain(gfx::Canvas& canvas);
    // Append queue.
    void appendFrame(const std::shared_ptr<media::PixelBuffer>& buffer, media::MediaTime time);

    // The time of the first rendered frame, the movie's zero; 0 for none yet. Render queue only.
    double firstTimeStamp = 0;
    std::binary_semaphore frameRenderingSemaphore{1};
    std::binary_semaphore pixelAppendSemaphore{1};
    std::atomic<std::size_t> appended_{0};
    bool stopping_ = false;  // main queue

    // A drawing the render queue waits for; the destructor releases the wait.
    std::mutex drawMutex_;
    std::condition_variable drawDone_;
    bool drawn_ = false;
    bool closing_ = false;

    std::unique_ptr<base::SerialQueue> renderQueue;
    std::unique_ptr<base::SerialQueue> appendPixelBufferQueue;
};

}  // namespace velk
