#pragma once
#include <velk/ui/GestureRecognizer.hpp>

namespace velk::ui {

// Recognises a drag once the finger has moved far enough; reports the translation since the start.
class PanGestureRecognizer : public GestureRecognizer {
public:
    // Movement before the pan begins.
    static constexpr double kHysteresis = 10;

    using GestureRecognizer::GestureRecognizer;
    std::string className() const override { return "PanGestureRecognizer"; }

    // Movement since the start (or since the last setTranslation), in the coordinates of `view`.
    gfx::Point translationIn(const View* view) const;
    void setTranslation(gfx::Point translation, const View* view);
    // Points per second of the last movement, in the coordinates of `view`.
    gfx::Point velocityIn(const View* view) const;

    void touchesBegan(const Touch& touch) override;
    void touchesMoved(const Touch& touch) override;
    void touchesEnded(const Touch& touch) override;

private:
    gfx::Point start_;     // window coordinates
    gfx::Point current_;
    gfx::Point velocity_;  // window points per second
};

}  // namespace velk::ui
