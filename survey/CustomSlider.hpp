#pragma once
#include <velk/ui/Slider.hpp>

namespace velk {

// The survey row's slider: the toolkit's slider with a track 8 points high, centred vertically.
class CustomSlider : public ui::Slider {
public:
    static constexpr double kTrackHeight = 8;

    std::string className() const override { return "CustomSlider"; }
    gfx::Rect trackRect(const gfx::Rect& bounds) const override;
};

}  // namespace velk
