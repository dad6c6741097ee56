#pragma once
#include <functional>
#include <optional>
#include <string>

#include <velk/base/URL.hpp>

namespace velk::ui {
class Window;
}

namespace velk {

// The window's picture as the screenshot attachment: "velk_Screenshot.jpg" in the documents folder.
class WindowSnapshot {
public:
    static constexpr const char* kFileName = "velk_Screenshot.jpg";
    static constexpr double kJPEGQuality = 0.8;

    // Renders the window at the main screen's scale and replaces the file; its address, or none (with a
    // console line) when the picture cannot be encoded or written.
    static std::optional<base::URL> write(ui::Window& window);
    // Renders the window now and leaves the encoding and the writing to a queue: the address comes back at
    // once, or none for a window with nothing to draw. Whatever reads the file calls waitForWrites() first;
    // `failed` runs on the main thread when the picture could not be encoded or written (told on the console).
    static std::optional<base::URL> writeInBackground(ui::Window& window, std::function<void()> failed);
    // Readies, on the queue, the memory of the window's picture and of the frame drawn after it: a picture taken
    // soon after does not make the main thread pay for fresh memory.
    static void prepare(const ui::Window& window);
    // Once the screens that take the window's picture have closed: behind the pictures still on the queue, hands
    // the memory prepare() readied, and what the pictures left for reuse, back to the system.
    static void releaseMemory();
    // Returns once every picture handed to the queue is in its file (or told on the console as not written), and
    // memory handed back by releaseMemory() is.
    static void waitForWrites();
    // Whether a picture handed to the queue is still on its way to the file at `address`: its attachment is shown
    // from the address before the file is there.
    static bool isWriting(const base::URL& address);
};

}  // namespace velk
