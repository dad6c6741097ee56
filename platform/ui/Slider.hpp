#pragma once
#include <map>
#include <optional>

#include <velk/gfx/Image.hpp>
#include <velk/ui/ValueControl.hpp>

namespace velk::ui {

// A thumb on a track between a minimum and a maximum. Dragging moves the value and sends valueChanged
// (while moving when continuous, otherwise once at the end). Subclasses may move the track and thumb.
// The thumb is drawn by a sublayer of the slider's layer, so layers inserted below it stay under the thumb.
class Slider : public ValueControl {
public:
    static constexpr double kThumbSize = 28;
    static constexpr double kHeight = 31;

    Slider();
    explicit Slider(const gfx::Rect& frame);

    std::string className() const override { return "Slider"; }
    // The keys of its interface-file nodes.
    static void describe(InterfaceClass<Slider>& c);

    double minimumValue() const { return minimumValue_; }
    void setMinimumValue(double value);
    double maximumValue() const { return maximumValue_; }
    void setMaximumValue(double value);
    // Kept within the bounds; sends nothing. `animated` is taken for the phone's signature: the thumb moves at once.
    void setValue(double value, bool animated = false);

    // The filled part (the tint colour when unset), the rest of the track, and the drawn thumb.
    std::optional<gfx::Color> minimumTrackTintColor() const { return minimumTrackTint_; }
    void setMinimumTrackTintColor(std::optional<gfx::Color> color) { minimumTrackTint_ = color; }
    std::optional<gfx::Color> maximumTrackTintColor() const { return maximumTrackTint_; }
    void setMaximumTrackTintColor(std::optional<gfx::Color> color) { maximumTrackTint_ = color; }
    std::optional<gfx::Color> thumbTintColor() const { return thumbTint_; }
    void setThumbTintColor(std::optional<gfx::Color> color) { thumbTint_ = color; }

    // Per state, falling back to normal; none draws the default round thumb.
    void setThumbImage(std::optional<gfx::Image> image, ControlState state = ControlState::normal);
    std::optional<gfx::Image> thumbImage(ControlState state) const;
    std::optional<gfx::Image> currentThumbImage() const { return thumbImage(state()); }

    virtual gfx::Rect trackRect(const gfx::Rect& bounds) const;
    virtual gfx::Rect thumbRect(const gfx::Rect& bounds, const gfx::Rect& track, double value) const;
    // Where the thumb's centre would stand under the finger.
    double valueAt(gfx::Point point) const override;

    gfx::Size intrinsicContentSize() const override { return {kNoIntrinsicMetric, kHeight}; }
    void draw(gfx::Canvas& canvas, const gfx::Rect& rect) const override;

private:
    class ThumbLayer;

    gfx::Size thumbSize() const;
    void drawThumb(gfx::Canvas& canvas) const;

    double minimumValue_ = 0;
    double maximumValue_ = 1;
    std::optional<gfx::Color> minimumTrackTint_, maximumTrackTint_, thumbTint_;
    std::map<ControlState, gfx::Image> thumbImages_;
};

}  // namespace velk::ui
