/*
 * Turns tracking callbacks into value changes: each touch step maps its location through valueAt,
 * and valueChanged goes out on every change when continuous, otherwise once at the end.
 */
#include <velk/ui/ValueControl.hpp>

#include <velk/ui/PanGestureRecognizer.hpp>
#include <velk/ui/Touch.hpp>

namespace velk::ui {

bool ValueControl::overridesAncestorGesture(const GestureRecognizer& recognizer) const {
    return Control::overridesAncestorGesture(recognizer) || dynamic_cast<const PanGestureRecognizer*>(&recognizer);
}

void ValueControl::track(const Touch& touch) {
    double value = valueAt(touch.locationIn(this));
    // An unchanged value sends nothing, so a finger held still does not repeat valueChanged.
    if (value == value_) return;
    value_ = value;
    if (continuous_) sendActions(ControlEvent::valueChanged);
}

bool ValueControl::beginTracking(const Touch& touch) {
    // Remembered so a non-continuous control stays silent when the finger ends where the value
    // began.
    valueAtTouchStart_ = value_;
    track(touch);
    return true;
}

bool ValueControl::continueTracking(const Touch& touch) {
    track(touch);
    return true;
}

void ValueControl::endTracking(const Touch& touch) {
    track(touch);
    if (!continuous_ && value_ != valueAtTouchStart_) sendActions(ControlEvent::valueChanged);
}

}  // namespace velk::ui
