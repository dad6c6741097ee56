#pragma once
#include <memory>

#include <velk/ui/GradientLayer.hpp>
#include <velk/ui/Layer.hpp>
#include <velk/ui/Slider.hpp>

namespace velk {

// A slider with a light grey base, a purple gradient track from the left end to the thumb's middle and a
// rendered round orange thumb. Interface files name it "SurveySlider" ("Slider" is the toolkit's).
class Slider : public ui::Slider {
public:
    static gfx::Color gradientStart() { return gfx::Color::rgba(210 / 255.0, 152 / 255.0, 238 / 255.0); }
    static gfx::Color gradientEnd() { return gfx::Color::rgba(166 / 255.0, 20 / 255.0, 217 / 255.0); }

    Slider();
    explicit Slider(const gfx::Rect& frame);

    std::string className() const override { return "SurveySlider"; }

    const std::shared_ptr<ui::Layer> baseLayer = std::make_shared<ui::Layer>();
    const std::shared_ptr<ui::GradientLayer> trackLayer = std::make_shared<ui::GradientLayer>();

    // Styles the slider for its size whenever that size changes: clear tints, the base and a track of width 0
    // below the thumb, a thumb picture three quarters of the height, and itself as target of its changes.
    void layoutSubviews() override;
    // Its own value-changed action ("valueChanged:"): the gradient runs to the middle of the thumb.
    void valueChanged();

private:
    void style();

    gfx::Size styledSize_{-1, -1};
};

}  // namespace velk
