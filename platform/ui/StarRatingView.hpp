#pragma once
#include <optional>

#include <velk/gfx/Image.hpp>
#include <velk/ui/ValueControl.hpp>

namespace velk::ui {

// A row of stars for a rating: a touch or drag sets the value (whole or half stars) and sends
// valueChanged. The value always lies between the minimum and the maximum (the number of stars).
// Without images the stars are drawn in the tint colour.
class StarRatingView : public ValueControl {
public:
    static constexpr double kStarSize = 30;

    StarRatingView();
    explicit StarRatingView(const gfx::Rect& frame);

    std::string className() const override { return "StarRatingView"; }
    // The keys of its interface-file nodes.
    static void describe(InterfaceClass<StarRatingView>& c);

    double minimumValue() const { return minimumValue_; }
    void setMinimumValue(double value);
    // The number of stars; at least one, whole.
    int maximumValue() const { return maximumValue_; }
    void setMaximumValue(int stars);
    // Kept within the bounds and rounded to the nearest whole (or half) star; sends nothing.
    void setValue(double value);
    bool allowsHalfStars() const { return allowsHalfStars_; }
    void setAllowsHalfStars(bool allows);
    double spacing() const { return spacing_; }
    void setSpacing(double spacing);

    const std::optional<gfx::Image>& emptyStarImage() const { return emptyImage_; }
    void setEmptyStarImage(std::optional<gfx::Image> image) { emptyImage_ = std::move(image); }
    const std::optional<gfx::Image>& halfStarImage() const { return halfImage_; }
    void setHalfStarImage(std::optional<gfx::Image> image) { halfImage_ = std::move(image); }
    const std::optional<gfx::Image>& filledStarImage() const { return filledImage_; }
    void setFilledStarImage(std::optional<gfx::Image> image) { filledImage_ = std::move(image); }

    // A touch on a star's left half stands for the half star when half stars are allowed.
    double valueAt(gfx::Point point) const override;
    // Where star `index` (from 0) is drawn.
    gfx::Rect starRect(int index) const;

    gfx::Size intrinsicContentSize() const override;
    void draw(gfx::Canvas& canvas, const gfx::Rect& rect) const override;

private:
    double snapped(double value) const;

    double minimumValue_ = 0;
    int maximumValue_ = 5;
    bool allowsHalfStars_ = false;
    double spacing_ = 5;
    std::optional<gfx::Image> emptyImage_, halfImage_, filledImage_;
};

}  // namespace velk::ui
