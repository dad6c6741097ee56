#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

#include <velk/survey/CustomSlider.hpp>
#include <velk/survey/TooltipLabel.hpp>
#include <velk/ui/Label.hpp>
#include <velk/ui/TableViewCell.hpp>

namespace velk {

// A survey row (interface file "SurveyQuestionsCell"): the question and a slider whose whole-number value shows
// in a small label under the thumb while it moves and goes to `sliderChangeCB`.
class SurveyQuestionsCell : public ui::TableViewCell {
public:
    // How long the value label stays after a change.
    static constexpr double kTooltipDuration = 2.0;
    // How far below the track's centre line the value label's centre sits.
    static constexpr double kTooltipOffset = 25;
    // The question's distance from each side of the row, as the interface file places it.
    static constexpr double kTitleInset = 20;

    SurveyQuestionsCell();
    std::string className() const override { return "SurveyQuestionsCell"; }

    std::weak_ptr<ui::Label> questionTitleLabel;
    std::weak_ptr<CustomSlider> slider;
    // Not in the interface file: a child of the cell itself, hidden at rest.
    const std::shared_ptr<TooltipLabel> valueLabel = std::make_shared<TooltipLabel>();
    // Called with each new whole-number value; the screen replaces it for every row it shows.
    std::function<void(std::int64_t)> sliderChangeCB;

    void awakeFromNib() override;
    // The slider's value-changed action ("sliderValueChanged:").
    void sliderValueChanged(ui::Slider& sender);
    // Puts the value label under the thumb, and hides it kTooltipDuration later.
    void updateTooltipPosition();
    // Lets a long question wrap within a row of this width (a row measures its height before it is laid out).
    void fitTitle(double rowWidth);
    // Shows a stored answer on the slider (its minimum for none) without calling back or showing the label.
    void showAnswer(std::optional<std::int64_t> answer);

private:
    static std::int64_t wholeValue(const ui::Slider& slider);
};

}  // namespace velk
