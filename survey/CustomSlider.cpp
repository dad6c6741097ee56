/*
 * Keeps the toolkit track's x and width but makes it 8 points high about the middle: bounds from y
 * 0, 30 high, give a track from y 11 to 19.
 */
#include <velk/survey/CustomSlider.hpp>

namespace velk {

gfx::Rect CustomSlider::trackRect(const gfx::Rect& bounds) const {
    const gfx::Rect track = ui::Slider::trackRect(bounds);
    return {track.x(), bounds.midY() - kTrackHeight / 2, track.width(), kTrackHeight};
}

}  // namespace velk
