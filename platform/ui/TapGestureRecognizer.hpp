#pragma once
#include <velk/ui/GestureRecognizer.hpp>

namespace velk::ui {

// Recognises a tap: the finger lifts close to where it went down.
class TapGestureRecognizer : public GestureRecognizer {
public:
    // How far the finger may wander before the touch stops being a tap.
    static constexpr double kAllowableMovement = 10;

    using GestureRecognizer::GestureRecognizer;
    std::string className() const override { return "TapGestureRecognizer"; }
    // The keys of its interface-file nodes.
    static void describe(InterfaceClass<TapGestureRecognizer>& c);

    int numberOfTapsRequired() const { return tapsRequired_; }
    void setNumberOfTapsRequired(int taps) { tapsRequired_ = taps; }
    bool isDiscrete() const override { return true; }

    void touchesBegan(const Touch& touch) override;
    void touchesMoved(const Touch& touch) override;
    void touchesEnded(const Touch& touch) override;

private:
    int tapsRequired_ = 1;
    gfx::Point start_;
};

}  // namespace velk::ui
