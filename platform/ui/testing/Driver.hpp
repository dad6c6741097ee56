#pragma once
#include <memory>
#include <string>
#include <vector>

#include <velk/base/Clock.hpp>
#include <velk/base/Export.hpp>
#include <velk/gfx/Image.hpp>
#include <velk/ui/AlertController.hpp>
#include <velk/ui/View.hpp>
#include <velk/ui/Window.hpp>

namespace velk::ui {
class TextInput;
}

namespace velk::ui::testing {

// Drives a window as a person would: finds views, taps through real hit testing, answers alerts,
// moves the manual clock on and saves pictures. Used by tests and the demo.
class VELK_EXPORT Driver {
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

    // Drags across the view from its centre by `translation` (a scroll view's content moves the other way).
    void swipe(const View& view, gfx::Point translation);

    // --- Typing, as a person does: each character goes through the input's should-change question
    // before it lands, and the change is reported after.
    // Taps the input first when it is not editing yet. False when it is no text input or does not start editing.
    bool typeText(View& input, const std::string& text);
    // Into whatever is editing now; false when nothing is.
    bool typeText(const std::string& text);
    void deleteBackward(int count = 1);
    // The keyboard's return key; false when nothing is editing.
    bool pressReturn();
    // Taps the Done button of the bar above the keyboard; false when none is on screen.
    bool tapDone();
    // The window's simulated keyboard: raised with no input editing, or put away by ending editing.
    void showKeyboard();
    void hideKeyboard();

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
