#pragma once
#include <velk/ui/Control.hpp>

namespace velk::ui {

// A control whose value follows the finger: a touch or drag sets the value and sends valueChanged,
// while the finger moves when continuous, otherwise once at the end if the value changed.
class ValueControl : public Control {
public:
    using Control::Control;

    std::string className() const override { return "ValueControl"; }

    double value() const { return value_; }
    bool isContinuous() const { return continuous_; }
    void setContinuous(bool continuous) { continuous_ = continuous; }

    // The value a touch at this point (in the view's coordinates) stands for, within the bounds.
    virtual double valueAt(gfx::Point point) const = 0;

    // A finger on the control moves its value: an enclosing scroll view's pan does not take the touch.
    bool overridesAncestorGesture(const GestureRecognizer& recognizer) const override;

protected:
    // Takes the value as given (the subclass keeps it within its bounds); sends nothing.
    void storeValue(double value) { value_ = value; }

    bool beginTracking(const Touch& touch) override;
    bool continueTracking(const Touch& touch) override;
    void endTracking(const Touch& touch) override;

private:
    void track(const Touch& touch);

    double value_ = 0;
    double valueAtTouchStart_ = 0;
    bool continuous_ = true;
};

}  // namespace velk::ui
