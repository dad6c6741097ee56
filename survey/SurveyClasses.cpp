/*
 * Registers each survey screen, cell and control with the shared class registry under the name its
 * interface files use, so those files can create them by name.
 */
#include <velk/survey/SurveyClasses.hpp>

#include <velk/survey/CustomSlider.hpp>
#include <velk/survey/Slider.hpp>
#include <velk/survey/SurveyQuestionsCell.hpp>
#include <velk/survey/SurveyViewController.hpp>
#include <velk/survey/ThumbView.hpp>
#include <velk/survey/TooltipLabel.hpp>
#include <velk/ui/ClassRegistry.hpp>

namespace velk {

void SurveyClasses::registerAll() {
    auto& registry = ui::ClassRegistry::shared();
    registry.add<SurveyViewController>("SurveyViewController");
    registry.add<SurveyQuestionsCell>("SurveyQuestionsCell");
    registry.add<CustomSlider>("CustomSlider");
    registry.add<TooltipLabel>("TooltipLabel");
    // The key is "SurveySlider", matching Slider::className(), not the C++ name.
    registry.add<Slider>("SurveySlider");
    registry.add<ThumbView>("ThumbView");
}

}  // namespace velk
