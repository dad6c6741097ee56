/*
 * Lays out and draws a slider: a rounded track filled with a tint up to the thumb's centre, and a
 * thumb drawn by a sublayer. trackRect and thumbRect place both from the bounds and the current
 * value, and valueAt inverts that placement to turn a touch point into a value. The value is
 * stored clamped to [minimumValue, maximumValue]. Moving either bound pushes the other along if
 * they would cross, then clamps the value again. Thumb images are kept per control state, and any
 * state without one falls back to the normal image.
 */
#include <velk/ui/Slider.hpp>

#include <algorithm>

#include <velk/gfx/Canvas.hpp>
#include <velk/gfx/Path.hpp>
#include <velk/ui/InterfaceClass.hpp>

namespace velk::ui {

namespace {
constexpr double kTrackHeight = 4;
constexpr double kTrackInset = 2;
const gfx::Color kMaximumTrackColor = gfx::Color::rgba(0.47, 0.47, 0.5, 0.2);
const gfx::Color kThumbBorder = gfx::Color::rgba(0, 0, 0, 0.15);
}  // namespace

// Draws the slider's thumb in the slider's own coordinates (its frame stays empty at the origin).
class Slider::ThumbLayer : public Layer {
public:
    explicit ThumbLayer(const Slider& slider) : slider_(slider) {}
    // The dirty rect is ignored, and the whole thumb is drawn through the slider.
    void draw(gfx::Canvas& canvas, const gfx::Rect&) const override { slider_.drawThumb(canvas); }

private:
    const Slider& slider_;  // the slider's layer owns this layer
};

Slider::Slider() { layer().addSublayer(std::make_shared<ThumbLayer>(*this)); }

Slider::Slider(const gfx::Rect& frame) : Slider() { setFrame(frame); }

void Slider::setMinimumValue(double minimum) {
    minimumValue_ = minimum;
    // Raising the minimum past the maximum drags the maximum with it, so the clamp's low ≤ high
    // holds. The current value is then re-clamped.
    maximumValue_ = std::max(maximumValue_, minimum);
    setValue(value());
}

void Slider::setMaximumValue(double maximum) {
    maximumValue_ = maximum;
    // Mirror of setMinimumValue: the minimum follows a maximum lowered below it.
    minimumValue_ = std::min(minimumValue_, maximum);
    setValue(value());
}

// The animated flag is unused. Example: in range 0 to 1, value 1.4 is stored as 1.
void Slider::setValue(double value, bool) { storeValue(std::clamp(value, minimumValue_, maximumValue_)); }

void Slider::setThumbImage(std::optional<gfx::Image> image, ControlState state) {
    if (image) {
        thumbImages_[state] = std::move(*image);
    } else {
        thumbImages_.erase(state);
    }
}

std::optional<gfx::Image> Slider::thumbImage(ControlState state) const {
    auto it = thumbImages_.find(state);
    // A state with no image of its own uses the normal image.
    if (it == thumbImages_.end()) it = thumbImages_.find(ControlState::normal);
    if (it == thumbImages_.end()) return std::nullopt;
    return it->second;
}

gfx::Size Slider::thumbSize() const {
    auto image = currentThumbImage();
    // An image's size replaces the default 28 × 28, so a wider image shortens the thumb's travel.
    return image ? image->size() : gfx::Size{kThumbSize, kThumbSize};
}

gfx::Rect Slider::trackRect(const gfx::Rect& bounds) const {
    // The track is inset 2 on each side and 4 high, centred vertically, and its width never goes
    // below zero.
    return {bounds.x() + kTrackInset, bounds.midY() - kTrackHeight / 2, std::max(0.0, bounds.width() - 2 * kTrackInset),
            kTrackHeight};
}

gfx::Rect Slider::thumbRect(const gfx::Rect&, const gfx::Rect& track, double value) const {
    gfx::Size size = thumbSize();
    double range = maximumValue_ - minimumValue_;
    // When the minimum equals the maximum, the thumb stays at the track's start.
    double fraction = range > 0 ? (value - minimumValue_) / range : 0;
    // Example: a 196-wide track and a 28-wide thumb give a travel of 168. Value 0.5 in the range 0
    // to 1 puts the thumb's x at track.minX + 84.
    double travel = std::max(0.0, track.width() - size.width);
    return {track.minX() + travel * fraction, track.midY() - size.height / 2, size.width, size.height};
}

double Slider::valueAt(gfx::Point point) const {
    gfx::Rect track = trackRect(bounds());
    double width = thumbSize().width;
    double travel = track.width() - width;
    // Measured from the thumb's centre, the inverse of the example in thumbRect: x = minX + 14 +
    // 84 gives fraction 0.5. This follows the base thumb placement, not an overridden thumbRect.
    double fraction = travel > 0 ? (point.x - track.minX() - width / 2) / travel : 0;
    return std::clamp(minimumValue_ + fraction * (maximumValue_ - minimumValue_), minimumValue_, maximumValue_);
}

void Slider::draw(gfx::Canvas& canvas, const gfx::Rect&) const {
    gfx::Rect track = trackRect(bounds());
    gfx::Rect thumb = thumbRect(bounds(), track, value());
    double radius = track.height() / 2;
    canvas.fill(gfx::Path::roundedRect(track, radius), maximumTrackTint_.value_or(kMaximumTrackColor));
    // The tinted part runs from the track's start to the thumb's centre and is clipped at zero
    // width.
    gfx::Rect filled{track.x(), track.y(), std::max(0.0, thumb.midX() - track.x()), track.height()};
    canvas.fill(gfx::Path::roundedRect(filled, radius), minimumTrackTint_.value_or(tintColor()));
}

void Slider::drawThumb(gfx::Canvas& canvas) const {
    gfx::Rect thumb = thumbRect(bounds(), trackRect(bounds()), value());
    // An image is drawn as is into the thumb rect, with no tint and no border.
    if (auto image = currentThumbImage()) {
        canvas.drawImage(*image, thumb);
        return;
    }
    canvas.fill(gfx::Path::ellipse(thumb), thumbTint_.value_or(gfx::Color::whiteColor()));
    // Insetting by a quarter point keeps the 0.5-wide stroke inside the filled ellipse.
    canvas.stroke(gfx::Path::ellipse(thumb.insetBy(0.25, 0.25)), kThumbBorder, 0.5);
}

void Slider::describe(InterfaceClass<Slider>& c) {
    c.property("minimumValue", &Slider::setMinimumValue);
    c.property("maximumValue", &Slider::setMaximumValue);
    c.property("value", [](Slider& s, double value) { s.setValue(value); });
    c.property("continuous", &Slider::setContinuous);
    c.property("minimumTrackTintColor", &Slider::setMinimumTrackTintColor);
    c.property("maximumTrackTintColor", &Slider::setMaximumTrackTintColor);
    c.property("thumbTintColor", &Slider::setThumbTintColor);
    // An image set from an interface file applies to the normal state only.
    c.property("thumbImage", [](Slider& s, std::optional<gfx::Image> image) { s.setThumbImage(std::move(image)); });
}

}  // namespace velk::ui
