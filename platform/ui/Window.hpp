#pragma once
#include <functional>
#include <memory>
#include <vector>

#include <velk/base/Export.hpp>
#include <velk/gfx/Image.hpp>
#include <velk/ui/Clipboard.hpp>
#include <velk/ui/Event.hpp>
#include <velk/ui/Key.hpp>
#include <velk/ui/View.hpp>

namespace velk::ui {

class GestureRecognizer;
class HostContent;
class TextInput;
class ViewController;

// The root of a view tree on screen: holds the root view controller, the first responder and the
// safe area, receives touch events and is what snapshots and the screen recorder draw.
class VELK_EXPORT Window : public View {
public:
    // A window covering the main screen.
    Window();
    explicit Window(const gfx::Rect& frame);
    ~Window() override;

    std::string className() const override { return "Window"; }

    // Posted with the window as object at the end of a run-loop turn that may have changed what it shows (one
    // that ran tasks or timers, delivered input, or changed a view), at every frame while anything in it
    // animates and once when that ends, so a host with its own event loop knows when to draw the window again
    // with snapshot(). An idle window posts nothing.
    static constexpr const char* kNeedsDisplayNotification = "WindowNeedsDisplayNotification";
    // Called by the application at the end of each turn (`frameDue`: the turn serves a requested frame): posts
    // kNeedsDisplayNotification when due, and asks the run loop for the next frame while anything animates.
    void displayIfNeeded(bool turnRanWork, bool frameDue);
    // True while a view, a layer or a view's drawing that is shown changes with the clock.
    bool isAnimating() const;

    void makeKeyAndVisible();
    void makeKey();
    bool isKeyWindow() const;

    std::shared_ptr<ViewController> rootViewController() const { return rootViewController_; }
    // The controller's view fills the window, in place of the previous root's.
    void setRootViewController(std::shared_ptr<ViewController> controller);

    // The window's own safe area (status bar, home indicator); views compute theirs from it.
    gfx::EdgeInsets safeAreaInsets() const override { return safeAreaInsets_; }
    void setSafeAreaInsets(const gfx::EdgeInsets& insets);

    std::shared_ptr<View> firstResponder() const { return firstResponder_.lock(); }

    // Delivers a touch: hit testing on began, then gesture recognisers and the touched view.
    void sendEvent(const Event& event);

    // --- The host's input, on the main thread (coordinates in points)
    // Text from the host's keyboard or input method, UTF-8 (SDL_TEXTINPUT, a GTK input-method commit), typed into
    // the editing input one character (grapheme) at a time through its delegate, as a person types on the
    // phone; a line break presses return, a tab moves on. False when no input is editing.
    bool insertText(const std::string& utf8);
    // An editing or navigation key; false when it did nothing (no input editing, no selection to copy...).
    bool pressKey(Key key);
    // Copy, cut and paste go through the host's clipboard; without one they do nothing. Its calls may spin a loop of
    // the host's own that turns ours and passes on more input (GLib's clipboard waits so).
    void setClipboard(Clipboard clipboard) { clipboard_ = std::move(clipboard); }
    // A wheel or trackpad turn over `point`: the innermost scroll view there that can move that way moves by
    // (dx, dy) points, positive towards the content's end (down, right). False when nothing moved.
    bool scroll(gfx::Point point, double dx, double dy);
    // The host's window has a new size: views shown lay out again to it and kDidResizeNotification is posted.
    // A side that is negative or not a number counts as 0, one beyond kMaxSide as kMaxSide (with a console line).
    void resize(gfx::Size size);
    static constexpr double kMaxSide = 8000;
    static constexpr const char* kDidResizeNotification = "WindowDidResizeNotification";
    // Said once by a host with a real keyboard: the simulated one is never drawn.
    void setHasPhysicalKeyboard(bool has);
    bool hasPhysicalKeyboard() const;

    // The window drawn at `scale` pixels per point (the main screen's scale for 0), after a layout pass; a window
    // too large for that many pixels is drawn at a lower scale (see pictureScale()), the picture's scale says which;
    // the empty image where no memory can be had.
    gfx::Image snapshot(double scale = 0);
    // The scale snapshot() draws at: the main screen's, lowered for a window whose picture would pass
    // gfx::Image::kMaxPicturePixels.
    double pictureScale() const;

    // A host that draws its own screen (SDL, GTK, Qt, OpenGL) hands it to the window, which draws it under the
    // agent's views wherever the window is drawn: snapshots, screenshots, screen and view recordings. A picture of
    // the window's size at pictureScale() (another size is scaled to fill), replaced by the next; an empty one
    // draws nothing. Main thread.
    void setHostContent(gfx::Image image);
    // Or a function that makes that picture whenever the window is drawn, called on the main thread only (a drawing
    // on another thread takes the picture it made last). Empty to stop. Main thread.
    void setHostContentProvider(std::function<gfx::Image()> provider);

    void draw(gfx::Canvas& canvas, const gfx::Rect& rect) const override;

private:
    friend class View;

    struct Tracking {
        std::shared_ptr<Touch> touch;
        std::shared_ptr<View> view;
        std::vector<std::shared_ptr<GestureRecognizer>> recognizers;
        bool viewCancelled = false;
    };

    void setFirstResponder(View* view);
    std::vector<std::shared_ptr<GestureRecognizer>> recognizersFor(View& hit) const;
    void resolveRecognizers(const Event& event);
    void deliver(void (View::*method)(const TouchSet&, const Event&), const Event& event);
    void finishSequence();
    TextInput* editingInput() const;
    bool focusNextInput(bool forward);
    bool paste();

    std::shared_ptr<ViewController> rootViewController_;
    gfx::EdgeInsets safeAreaInsets_;
    std::weak_ptr<View> firstResponder_;
    Tracking tracking_;
    Clipboard clipboard_;
    int pastesWaiting_ = 0;  // while the clipboard is read: the pastes pressed, that one included
    bool needsDisplay_ = true;  // a new window has never been drawn
    bool wasAnimating_ = false;
    std::unique_ptr<HostContent> hostContent_;
};

}  // namespace velk::ui
