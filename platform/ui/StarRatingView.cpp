/*
 * Implements the star rating control. Every setter that changes the limits or the half-star rule
 * passes the current value back through setValue, so it is snapped and clamped again. starRect
 * lays the stars out as equal squares centred in the bounds, and both draw and valueAt use it, so
 * touches line up with what is drawn. A star uses the image for its fill state when one is set;
 * otherwise it is a tinted path outline, filled fully, on its left half, or not at all.
 */
#include <velk/ui/StarRatingView.hpp>

#include <algorithm>
#include <cmath>
#include <numbers>

#include <velk/gfx/Canvas.hpp>
#include <velk/gfx/Path.hpp>
#include <velk/ui/InterfaceClass.hpp>

namespace velk::ui {

namespace {

// A five-pointed star filling the square.
gfx::Path starPath(const gfx::Rect& box) {
    gfx::Path path;
    // Outer is half the box width, so the star spans the square's width; the inner points sit at a
    // fixed fraction of that radius.
    double outer = box.width() / 2, inner = outer * 0.382;
    // The centre is moved down by 5% of the outer radius.
    gfx::Point centre{box.midX(), box.midY() + outer * 0.05};
    // Ten points alternate between outer and inner radius, 36 degrees apart, starting straight up
    // at minus 90 degrees.
    for (int i = 0; i < 10; ++i) {
        double angle = -std::numbers::pi / 2 + i * std::numbers::pi / 5;
        double r = i % 2 == 0 ? outer : inner;
        gfx::Point p{centre.x + r * std::cos(angle), centre.y + r * std::sin(angle)};
        if (i == 0) {
            path.moveTo(p);
        } else {
            path.lineTo(p);
        }
    }
    path.close();
    return path;
}

}  // namespace

StarRatingView::StarRatingView() = default;

StarRatingView::StarRatingView(const gfx::Rect& frame) : StarRatingView() { setFrame(frame); }

void StarRatingView::setMinimumValue(double minimum) {
    // The minimum stays between 0 and the star count; setting the value again pulls it up to a
    // raised minimum.
    minimumValue_ = std::clamp(minimum, 0.0, static_cast<double>(maximumValue_));
    setValue(value());
}

void StarRatingView::setMaximumValue(int stars) {
    maximumValue_ = std::max(1, stars);
    // Lowering the star count below the minimum drags the minimum down with it.
    minimumValue_ = std::min(minimumValue_, static_cast<double>(maximumValue_));
    setValue(value());
    invalidateIntrinsicContentSize();
}

double StarRatingView::snapped(double value) const {
    double step = allowsHalfStars_ ? 0.5 : 1;
    // Rounds to the nearest step: with half stars 3.3 gives 6.6 half-steps, rounded to 7, so 3.5;
    // without half stars it gives 3.
    double rounded = std::round(value / step) * step;
    return std::clamp(rounded, minimumValue_, static_cast<double>(maximumValue_));
}

void StarRatingView::setValue(double value) { storeValue(snapped(value)); }

void StarRatingView::setAllowsHalfStars(bool allows) {
    allowsHalfStars_ = allows;
    setValue(value());
}

void StarRatingView::setSpacing(double spacing) {
    spacing_ = spacing;
    invalidateIntrinsicContentSize();
}

gfx::Rect StarRatingView::starRect(int index) const {
    double n = maximumValue_;
    // Each side is the smaller of the height and an even share of the width left after the gaps.
    // For example, bounds of 200 by 30 with 5 stars and spacing 5 give min(30, (200 - 20) / 5 =
    // 36) = 30.
    double side = std::max(0.0, std::min(bounds().height(), (bounds().width() - spacing_ * (n - 1)) / n));
    double total = side * n + spacing_ * (n - 1);
    // Continuing the example, total is 150 + 20 = 170, so the row starts 15 points in from the
    // left edge.
    double left = bounds().x() + (bounds().width() - total) / 2;
    return {left + index * (side + spacing_), bounds().y() + (bounds().height() - side) / 2, side, side};
}

double StarRatingView::valueAt(gfx::Point point) const {
    gfx::Rect first = starRect(0);
    double pitch = first.width() + spacing_;
    if (pitch <= 0 || point.x < first.minX()) return minimumValue_;
    double offset = point.x - first.minX();
    // With pitch 35 and side 30, an offset of 50 gives index 1 and within 20/30. A point in the
    // gap after a star has within above 1 and counts as the whole star.
    int index = static_cast<int>(offset / pitch);
    double within = (offset - index * pitch) / first.width();
    double value = allowsHalfStars_ && within <= 0.5 ? index + 0.5 : index + 1;
    return std::clamp(value, minimumValue_, static_cast<double>(maximumValue_));
}

gfx::Size StarRatingView::intrinsicContentSize() const {
    // Uses the fixed kStarSize, not the current bounds.
    return {kStarSize * maximumValue_ + spacing_ * (maximumValue_ - 1), kStarSize};
}

void StarRatingView::draw(gfx::Canvas& canvas, const gfx::Rect&) const {
    gfx::Color tint = tintColor();
    for (int i = 0; i < maximumValue_; ++i) {
        gfx::Rect box = starRect(i);
        // The share of star i that the value covers: a value of 2.5 gives 0.5 for star 2, so it is
        // drawn as a half star.
        double fill = std::clamp(value() - i, 0.0, 1.0);
        const std::optional<gfx::Image>& image = fill >= 1 ? filledImage_ : fill >= 0.5 ? halfImage_ : emptyImage_;
        if (image) {
            canvas.drawImage(*image, box, gfx::ContentMode::scaleAspectFit);
            continue;
        }
        gfx::Path star = starPath(box.insetBy(1, 1));
        if (fill >= 1) {
            canvas.fill(star, tint);
        } else if (fill >= 0.5) {
            canvas.save();
            // Clipping to the box's left half lets the same star path serve as a half fill.
            canvas.clipToRect({box.x(), box.y(), box.width() / 2, box.height()});
            canvas.fill(star, tint);
            canvas.restore();
        }
        // The outline is stroked in every state, including full.
        canvas.stroke(star, tint, 1);
    }
}

void StarRatingView::describe(InterfaceClass<StarRatingView>& c) {
    c.property("minimumValue", &StarRatingView::setMinimumValue);
    c.property("maximumValue", &StarRatingView::setMaximumValue);
    c.property("value", &StarRatingView::setValue);
    c.property("allowsHalfStars", &StarRatingView::setAllowsHalfStars);
    c.property("spacing", &StarRatingView::setSpacing);
    c.property("emptyStarImage", &StarRatingView::setEmptyStarImage);
    c.property("halfStarImage", &StarRatingView::setHalfStarImage);
    c.property("filledStarImage", &StarRatingView::setFilledStarImage);
}

}  // namespace velk::ui
