/*
 * Turns the toolkit slider into a custom-drawn one. It clears the stock tints and draws three
 * parts of its own: a light grey base layer across the middle half of the height, a gradient track
 * layer from the left edge to the thumb's centre, and a pre-rendered round thumb picture.
 * layoutSubviews restyles only when the frame size differs from the last size styled. Because
 * styledSize_ starts at -1 by -1, the first layout always styles. The control targets its own
 * value-changed event, and that action moves the track layer's right edge.
 */
#include <velk/survey/Slider.hpp>

#include <velk/survey/ThumbView.hpp>
#include <velk/ui/ControlEvent.hpp>
#include <velk/ui/Renderer.hpp>
#include <velk/ui/Screen.hpp>

namespace velk {
namespace {

constexpr const char* kValueChanged = "valueChanged:";
// Thumb side as a share of the height, 0.75: a height of 40 gives a 30-point thumb.
constexpr double kThumbShare = 3 * 0.25;

}  // namespace

Slider::Slider() {
    // Binds the selector name to valueChanged; style() uses the same name in addTarget, so both
    // must match.
    registerAction(kValueChanged, [this](const std::shared_ptr<base::Object>&) { valueChanged(); });
}

Slider::Slider(const gfx::Rect& frame) : Slider() { setFrame(frame); }

void Slider::layoutSubviews() {
    ui::Slider::layoutSubviews();
    if (frame().size != styledSize_) {
        styledSize_ = frame().size;
        style();
    }
}

void Slider::style() {
    const double w = frame().width();
    const double h = frame().height();
    setTintColor(gfx::Color::clear());
    setMaximumTrackTintColor(gfx::Color::clear());
    setBackgroundColor(gfx::Color::clear());
    setThumbTintColor(gfx::Color::clear());

    baseLayer->borderWidth = 1;
    baseLayer->borderColor = gfx::Color::clear();
    baseLayer->masksToBounds = true;
    baseLayer->backgroundColor = gfx::Color::lightGray();
    // For a height of 40 the base sits at y 10 with height 20, and the radius of 10 rounds both
    // ends into a pill.
    baseLayer->frame = {0, h / 4, w, h / 2};
    baseLayer->cornerRadius = baseLayer->frame.height() / 2;
    // Index 0 keeps the base under every other sublayer; the track goes just above it at index 1.
    layer().insertSublayer(baseLayer, 0);

    const double side = h * kThumbShare;
    auto thumb = std::make_shared<ThumbView>(gfx::Rect{0, 0, side, side});
    thumb->layer().cornerRadius = side / 2;
    // Rendered once per restyle; the same picture is set for all four states, so pressing or
    // disabling does not change the thumb.
    const gfx::Image picture = ui::Renderer::render(*thumb, ui::Screen::main().scale());
    for (ui::ControlState state : {ui::ControlState::normal, ui::ControlState::highlighted,
                                   ui::ControlState::disabled, ui::ControlState::selected}) {
        setThumbImage(picture, state);
    }

    trackLayer->colors = {gradientStart(), gradientEnd()};
    trackLayer->startPoint = {0, 0.5};
    trackLayer->endPoint = {1, 0.5};
    // Starts at width 0; only valueChanged widens it.
    trackLayer->frame = {0, h / 4, 0, h / 2};
    trackLayer->cornerRadius = trackLayer->frame.height() / 2;
    layer().insertSublayer(trackLayer, 1);

    // Guards against a second target on a later restyle, which would run valueChanged twice per
    // change.
    if (actions(this, ui::ControlEvent::valueChanged).empty()) {
        addTarget(shared_from_this(), kValueChanged, ui::ControlEvent::valueChanged);
    }
}

void Slider::valueChanged() {
    const double h = frame().height();
    const gfx::Rect thumb = thumbRect(bounds(), ui::Slider::trackRect(bounds()), value());
    trackLayer->frame = {0, h / 4, thumb.midX(), h / 2};
}

}  // namespace velk
