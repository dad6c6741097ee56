#pragma once
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include <velk/base/Value.hpp>
#include <velk/ui/View.hpp>

namespace velk::ui {
class AnimationView;
class Button;
class Label;
class ScrollView;
}  // namespace velk::ui

namespace velk {

// The last screen of a successful report (interface file "ViewThanks"): two thank-you texts, two looping
// animations, and a survey prompt with a skip button whose taps it only forwards. The column keeps the file's
// places where the window is tall enough; otherwise it moves up, and what still does not fit scrolls.
class ViewThanks : public ui::View {
public:
    using Callback = std::function<void()>;

    ViewThanks();
    std::string className() const override { return "ViewThanks"; }
    void layoutSubviews() override;

    // The kind's configured thank-you message, shown under the texts when there is one.
    std::string thanksMessage;
    bool isDark = false;
    base::Value detailDictionay = base::Value::object();
    std::weak_ptr<ui::ScrollView> scrollView;
    std::weak_ptr<ui::View> contentView;
    std::weak_ptr<ui::Label> thankYouLbl;
    std::weak_ptr<ui::Label> labelTitle;
    std::weak_ptr<ui::Label> labelMessage;
    std::weak_ptr<ui::AnimationView> logoImage;
    std::shared_ptr<ui::AnimationView> surveyImageView;
    std::shared_ptr<ui::View> surveyHolderView;
    std::shared_ptr<ui::Label> surveyDesc;
    std::shared_ptr<ui::Button> surveySkipButton;
    Callback suveyButtonTapped;
    Callback skipTappedCB;

    // Styles the view from the configuration and the text table, sets the texts and starts both animations.
    void updateView();
    void hideSurvey();
    void buttontapped();
    void skipTapped();

private:
    // Plays the named animation in the view, scaled to fill and looping: the shipped copy at once, replaced by the
    // one at its address if that one arrives.
    static void playAnimation(std::string_view name, const std::shared_ptr<ui::AnimationView>& target);
};

}  // namespace velk
