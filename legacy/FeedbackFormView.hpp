#pragma once
#include <memory>
#include <string>
#include <vector>

#include <velk/legacy/LegacyFormView.hpp>

namespace velk {

// The older general feedback form view (interface file "FeedbackFormView"): five stars above the
// detailed section, which opens only for a rating up to `ratingLimit`.
class FeedbackFormView : public LegacyFormView {
public:
    static constexpr int kStars = 5;

    FeedbackFormView();
    std::string className() const override { return "FeedbackFormView"; }

    base::Value& feedbackSettings = settings_;
    std::string& feedbackCategory = category_;
    int& ratingLimit = ratingLimit_;
    std::string& selectedStarRating = selectedStarRating_;
    std::shared_ptr<ui::View> viewStarMain;
    std::vector<std::shared_ptr<ui::View>> viewStar;
    std::vector<std::shared_ptr<ui::Button>> buttonStar;
    std::vector<std::shared_ptr<ui::ImageView>> imageStar;

    // A star button's tap: its tag + 1 stars.
    void selectStar(const std::shared_ptr<base::Object>& sender);

protected:
    double innerTop() const override;
};

}  // namespace velk
