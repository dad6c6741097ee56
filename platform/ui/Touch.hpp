#pragma once
#include <memory>

#include <velk/base/Export.hpp>
#include <velk/gfx/Geometry.hpp>

namespace velk::ui {

class View;
class Window;

enum class TouchPhase { began, moved, stationary, ended, cancelled };

// One finger on the screen, followed from began to ended. Locations are kept in window coordinates.
class VELK_EXPORT Touch {
public:
    Touch(gfx::Point locationInWindow, TouchPhase phase, double timestamp, int tapCount = 1);

    TouchPhase phase() const { return phase_; }
    double timestamp() const { return timestamp_; }
    double previousTimestamp() const { return previousTimestamp_; }
    int tapCount() const { return tapCount_; }
    gfx::Point locationInWindow() const { return location_; }
    gfx::Point previousLocationInWindow() const { return previous_; }
    // In the coordinates of `view`; window coordinates for none.
    gfx::Point locationIn(const View* view) const;
    gfx::Point previousLocationIn(const View* view) const;

    // The view the touch began on (set by the window's hit test).
    std::shared_ptr<View> view() const { return view_.lock(); }

    // Moves the touch on; the previous location is kept for velocities.
    void update(gfx::Point locationInWindow, TouchPhase phase, double timestamp);
    void setView(const std::shared_ptr<View>& view) { view_ = view; }

private:
    gfx::Point location_;
    gfx::Point previous_;
    TouchPhase phase_;
    double timestamp_;
    double previousTimestamp_;
    int tapCount_;
    std::weak_ptr<View> view_;
};

}  // namespace velk::ui
