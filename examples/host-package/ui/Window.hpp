#pragma once
// The host's own window (its name matches the agent's <velk/ui/Window.hpp>, which the agent's headers never confuse
// with this one): it shows the agent's window on the host's screen and feeds it the user's taps.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <string>

#include <velk/agent/VelkAgent.hpp>

namespace host::ui {

class Window {
public:
    explicit Window(std::shared_ptr<velk::ui::Window> content)
        : content_(std::move(content)),
          redraw_(velk::base::NotificationCenter::defaultCenter().addObserver(
              velk::ui::Window::kNeedsDisplayNotification, [this](const velk::base::Notification&) { draw(); },
              content_)) {}

    // The host's own screen, which it draws itself (here one colour; SDL_RenderReadPixels or a GTK widget drawn
    // into a cairo surface elsewhere): the agent's window asks for it whenever it is drawn, so snapshots and
    // recordings show it under the agent's views.
    void drawOwnScreen(std::uint32_t argb) {
        content_->setHostContentProvider([this, argb] {
            const double scale = content_->pictureScale();
            velk::gfx::Image screen(int(std::ceil(content_->bounds().width() * scale)),
                                    int(std::ceil(content_->bounds().height() * scale)), scale);
            std::uint8_t* row = screen.mutableBytes();
            for (int y = 0; y < screen.pixelHeight(); ++y, row += screen.stride()) {
                std::fill_n(reinterpret_cast<std::uint32_t*>(row), screen.pixelWidth(), argb);
            }
            return screen;
        });
    }

    // A real host hands the picture to its toolkit (an SDL texture, a GTK drawing area...).
    void draw() {
        frame_ = content_->snapshot(1);
        ++frames_;
    }

    // A tap at a point of the window, as the host's toolkit reports it; the view it landed on, if any.
    std::shared_ptr<velk::ui::View> tap(velk::gfx::Point point) {
        const double now = velk::base::RunLoop::main().clock().now();
        auto touch = std::make_shared<velk::ui::Touch>(point, velk::ui::TouchPhase::began, now);
        content_->sendEvent(velk::ui::Event(touch));
        touch->update(point, velk::ui::TouchPhase::ended, now);
        content_->sendEvent(velk::ui::Event(touch));
        return touch->view();
    }

    // The keyboard, the wheel and the window's size, as the host's toolkit reports them.
    void text(const std::string& utf8) { content_->insertText(utf8); }
    void key(velk::ui::Key key) { content_->pressKey(key); }
    void wheel(velk::gfx::Point at, double dx, double dy) { content_->scroll(at, dx, dy); }
    void resize(double width, double height) { content_->resize({width, height}); }
    // Minimised or hidden, then shown again (GTK's "window-state-event", iconified or withdrawn; SDL's minimised
    // and hidden window events): out of sight the agent is in the background, which stops a screen recording.
    void setShown(bool shown) {
        if (shown) {
            velk::ui::Application::shared().enterForeground();
        } else {
            velk::ui::Application::shared().enterBackground();
        }
    }

    int frames() const { return frames_; }
    const velk::gfx::Image& frame() const { return frame_; }

private:
    std::shared_ptr<velk::ui::Window> content_;
    std::shared_ptr<velk::base::NotificationCenter::Token> redraw_;
    velk::gfx::Image frame_;
    int frames_ = 0;
};

}  // namespace host::ui
