#pragma once
#include <memory>
#include <string>
#include <vector>

#include "base/Clock.hpp"
#include "gfx/Image.hpp"
#include "ui/AlertController.hpp"
#include "ui/View.hpp"
#include "ui/Window.hpp"

namespace velk::ui::testing {

// Drives a window as a person would: finds views, taps through real hit testing, answers alerts,
// moves the manual clock on and saves pictures. Used by tests and the demo.
class Driver {
public:
    Driver(std::shared_ptr<Window> window, base::ManualClock& clock);

    Window& window() const { return *window_; }

    // Searches the window's tree front to back; visible views only.
    std::shared_ptr<View> findByIdentifier(const std::string& accessibilityIdentifier) const;
    std::shared_ptr<View> findByTag(int tag) const;
    std::shared_ptr<View> findByText(const std::string& text) const;
    std::vector<std::shared_ptr<View>> findAllByClass(const std::string& className) const;

    // Touches down and up at the view's centre; true when the hit test reached that view (or a view in it).
    bool tap(const View& view);
    // Touches down and up at a window point; the view the touch landed on, if any.
    std::shared_ptr<View> tapAt(gfx::Point pointInWindow);
    // Drags from one window point to another in `steps` moves over `seconds` of clock time.
    void drag(gfx::Point from, gfx::Point to, int steps = 5, double seconds = 0.25);

    // The alert on screen, if any (the frontmost one).
    std::shared_ptr<AlertController> presentedAlert() const;
    std::vector<std::string> alertActionTitles() const;
    // Taps the action's button and waits out the dismissal, so its handler has run. False without such an action.
    bool tapAlertAction(const std::string& title);

    // Moves the clock on and runs the main loop until nothing more is due.
    void advance(double seconds);
    void runUntilIdle();

    // The window as drawn now (the main screen's scale for 0).
    gfx::Image snapshot(double scale = 0) const;
    // Writes the snapshot as a PNG file; false (with a console line) when it cannot be written.
    bool savePNG(const std::string& path, double scale = 0) const;

private:
    std::shared_ptr<View> findFirst(const std::function<bool(const View&)>& match) const;
    void send(const std::shared_ptr<Touch>& touch);

    std::shared_ptr<Window> window_;
    base::ManualClock& clock_;
};

}  // namespace velk::ui::testing
