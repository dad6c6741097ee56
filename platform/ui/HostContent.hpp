#pragma once
#include <functional>
#include <mutex>

#include <velk/gfx/Canvas.hpp>
#include <velk/gfx/Image.hpp>

namespace velk::ui {

// What a host draws itself (its own screen), kept for a window that draws it under its views: a picture the host
// hands over, or a function that makes one when the window is drawn. Drawing may happen off the main thread; the
// function is only ever called on it, and a drawing elsewhere uses the picture it made last.
class HostContent {
public:
    using Provider = std::function<gfx::Image()>;

    void setImage(gfx::Image image);
    void setProvider(Provider provider);

    // The current picture scaled to fill `bounds`; nothing when the host has none.
    void draw(gfx::Canvas& canvas, const gfx::Rect& bounds);

private:
    std::mutex mutex_;
    gfx::Image image_;
    Provider provider_;
};

}  // namespace velk::ui
