#pragma once
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <velk/base/Object.hpp>
#include <velk/gfx/Geometry.hpp>
#include <velk/ui/View.hpp>

namespace velk::ui {

// Watches the touches of the view it is attached to (and of that view's subviews) and calls its
// targets when it recognises its gesture. A recogniser that recognises with cancelsTouchesInView
// takes the touch from the view: the view gets touchesCancelled instead of the rest of the sequence.
class GestureRecognizer : public base::Object {
public:
    enum class State { possible, began, changed, ended, cancelled, failed };
    using Handler = std::function<void(GestureRecognizer&)>;

    GestureRecognizer() = default;
    // The target is held weakly; the selector gets the recogniser as sender.
    GestureRecognizer(const std::shared_ptr<base::Object>& target, std::string selector);
    ~GestureRecognizer() override;

    std::string className() const override { return "GestureRecognizer"; }
    // The keys of its interface-file nodes.
    static void describe(InterfaceClass<GestureRecognizer>& c);

    void addTarget(const std::shared_ptr<base::Object>& target, std::string selector);
    void addHandler(Handler handler);

    State state() const { return state_; }
    View* view() const { return view_; }
    bool isEnabled() const { return enabled_; }
    void setEnabled(bool enabled) { enabled_ = enabled; }
    bool cancelsTouchesInView() const { return cancelsTouchesInView_; }
    void setCancelsTouchesInView(bool cancels) { cancelsTouchesInView_ = cancels; }
    // Asked before the recogniser leaves the possible state; false makes it fail.
    std::function<bool(GestureRecognizer&)> shouldBegin;

    // Where the touch is now, in the coordinates of `view` (window coordinates for none).
    gfx::Point locationIn(const View* view) const;
    // True for a discrete gesture such as a tap (recognised at once, no began/changed phases).
    virtual bool isDiscrete() const { return false; }

    // The window feeds each phase of the touch sequence through here.
    void handle(const Touch& touch);

    virtual void touchesBegan(const Touch& touch) = 0;
    virtual void touchesMoved(const Touch& touch) = 0;
    virtual void touchesEnded(const Touch& touch) = 0;
    virtual void touchesCancelled(const Touch& touch);
    // Back to possible once the sequence is over.
    virtual void reset();

    // True while the recogniser holds its gesture (began, changed or a discrete recognition).
    bool hasRecognized() const { return state_ == State::began || state_ == State::changed || recognized_; }

protected:
    // Moves to a new state; targets are called for began, changed, ended and cancelled.
    void setState(State state);

private:
    friend class View;

    struct Target {
        std::weak_ptr<base::Object> object;
        std::string selector;
    };

    View* view_ = nullptr;
    State state_ = State::possible;
    bool recognized_ = false;
    bool enabled_ = true;
    bool cancelsTouchesInView_ = true;
    gfx::Point lastLocation_;
    std::vector<Target> targets_;
    std::vector<Handler> handlers_;
};

}  // namespace velk::ui
