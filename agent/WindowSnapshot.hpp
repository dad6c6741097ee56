#pragma once
#include <optional>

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
};

}  // namespace velk
