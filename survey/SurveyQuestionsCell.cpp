/*
 * Connects the cell's interface-file slider to its own action and builds a small value label as
 * the cell's child. On each slider change it truncates the value, shows it under the thumb, passes
 * it to sliderChangeCB and schedules a hide. Outlets are weak, so each use locks them and returns
 * quietly when the slider is gone. showAnswer lets the screen set a stored value while the label
 * stays hidden.
 */
#include <velk/survey/SurveyQuestionsCell.hpp>

#include <algorithm>
#include <cmath>
#include <string>

#include <velk/base/RunLoop.hpp>
#include <velk/gfx/Font.hpp>
#include <velk/ui/ControlEvent.hpp>

namespace velk {
namespace {

constexpr const char* kValueChanged = "sliderValueChanged:";
constexpr double kLabelWidth = 40;
constexpr double kLabelHeight = 25;
constexpr double kLabelFontSize = 14;
constexpr double kLabelCornerRadius = 5;

}  // namespace

SurveyQuestionsCell::SurveyQuestionsCell() {
    declareOutlet("questionTitleLabel", questionTitleLabel);
    declareOutlet("slider", slider);
    // Senders that are not a ui::Slider are ignored.
    registerAction(kValueChanged, [this](const std::shared_ptr<base::Object>& sender) {
        if (auto changed = std::dynamic_pointer_cast<ui::Slider>(sender)) sliderValueChanged(*changed);
    });
}

void SurveyQuestionsCell::awakeFromNib() {
    ui::TableViewCell::awakeFromNib();
    auto control = slider.lock();
    // Without a slider outlet, no target is added and the value label is never added to the cell.
    if (!control) return;
    control->addTarget(shared_from_this(), kValueChanged, ui::ControlEvent::valueChanged);
    valueLabel->setFrame({0, 0, kLabelWidth, kLabelHeight});
    valueLabel->setTextAlignment(gfx::TextAlignment::center);
    valueLabel->setFont(gfx::Font::systemFont(kLabelFontSize, gfx::FontWeight::bold));
    valueLabel->setTextColor(gfx::Color::whiteColor());
    valueLabel->setBackgroundColor(gfx::Color::black());
    valueLabel->layer().cornerRadius = kLabelCornerRadius;
    valueLabel->setClipsToBounds(true);
    valueLabel->setText(std::to_string(wholeValue(*control)));
    addSubview(valueLabel);
    // Added hidden; the position is still set here, so the first change only has to move it.
    valueLabel->setHidden(true);
    updateTooltipPosition();
}

// The fraction is dropped toward zero: 7.99 gives 7, -0.5 gives 0.
std::int64_t SurveyQuestionsCell::wholeValue(const ui::Slider& slider) {
    return static_cast<std::int64_t>(std::trunc(slider.value()));
}

void SurveyQuestionsCell::sliderValueChanged(ui::Slider& sender) {
    const std::int64_t value = wholeValue(sender);
    valueLabel->setText(std::to_string(value));
    // The callback gets the truncated value: 3.7 becomes 3.
    if (sliderChangeCB) sliderChangeCB(value);
    valueLabel->setHidden(false);
    updateTooltipPosition();
}

void SurveyQuestionsCell::updateTooltipPosition() {
    auto control = slider.lock();
    if (!control) return;
    const gfx::Rect track = control->trackRect(control->bounds());
    const gfx::Rect thumb = control->thumbRect(control->bounds(), track, control->value());
    const gfx::Rect placed = control->frame();
    // Thumb and track rects are in the slider's own space. Adding the slider's frame origin moves
    // them into the cell's space, where the label lives. For example, thumb midX 50 with the
    // slider at x 20 gives 70, and track midY 15 with the slider at y 40, plus the offset of 25,
    // gives 80.
    valueLabel->setCenter({thumb.midX() + placed.x(), track.midY() + placed.y() + kTooltipOffset});
    // Each change schedules its own hide; none is cancelled, so the first one due hides the label.
    auto keep = std::static_pointer_cast<SurveyQuestionsCell>(sharedView());
    // `keep` holds the cell until the delayed hide runs.
    base::RunLoop::main().asyncAfter(kTooltipDuration, [keep] { keep->valueLabel->setHidden(true); });
}

void SurveyQuestionsCell::fitTitle(double rowWidth) {
    // A 375-wide row allows 335; a row narrower than 40 gives 0.
    if (auto title = questionTitleLabel.lock()) title->setPreferredMaxLayoutWidth(std::max(0.0, rowWidth - 2 * kTitleInset));
}

void SurveyQuestionsCell::showAnswer(std::optional<std::int64_t> answer) {
    auto control = slider.lock();
    if (!control) return;
    // Sets the slider and the label's text directly; the label stays hidden and sliderChangeCB is
    // not called here.
    control->setValue(answer ? static_cast<double>(*answer) : control->minimumValue());
    valueLabel->setText(std::to_string(wholeValue(*control)));
}

}  // namespace velk
