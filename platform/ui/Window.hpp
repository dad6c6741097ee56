#pragma once
#include <functional>
#include <memory>
#include <vector>

#include <velk/base/Export.hpp>
#include <velk/gfx/Image.hpp>
#include <velk/ui/Event.hpp>
#include <velk/ui/View.hpp>

namespace velk::ui {

class GestureRecognizer;
class HostContent;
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
    // that ran tasks or timers, delivered a touch, or had setNeedsDisplay called), so a host with its own event
    // loop knows when to draw the window again with snapshot().
    static constexpr const char* kNeedsDisplayNotification = "WindowNeedsDisplayNotification";
    // Called by the application at the end of each turn: posts kNeedsDisplayNotification when due.
    void displayIfNeeded(bool turnRanWork);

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

    // The window drawn at `scale` pixels per point (the main screen's scale for 0), after a layout pass.
    gfx::Image snapshot(double scale = 0);

    // A host that draws its own screen (SDL, GTK, Qt, OpenGL) hands it to the window, which draws it under the
    // agent's views wherever the window is drawn: snapshots, screenshots, screen and view recordings. A picture at
    // the window's size in pixels (points times the screen's scale; another size is scaled to fill), replaced by
    // the next; an empty one draws nothing. Main thread.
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

    std::shared_ptr<ViewController> rootViewController_;
    gfx::EdgeInsets safeAreaInsets_;
    std::weak_ptr<View> firstResponder_;
    Tracking tracking_;
    bool needsDisplay_ = true;  // a new window has never been drawn
    std::unique_ptr<HostContent> hostContent_;
};

}  // namespace velk::ui
