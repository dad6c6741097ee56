/*
 * Builds the star-rating feedback form. The constructor binds one single outlet and three
 * collection outlets and registers selectStar: as an action. selectStar turns the sending
 * control's tag into a rating, hides the inner section when the rating exceeds the limit, and
 * highlights the stars up to the rating.
 */
#include <velk/legacy/FeedbackFormView.hpp>

#include <velk/ui/Button.hpp>
#include <velk/ui/ImageView.hpp>

namespace velk {
namespace {

// A collection outlet gathers every object connected to it; connecting nothing empties it.
template <class T>
std::function<void(std::shared_ptr<T>)> collect(std::vector<std::shared_ptr<T>>& collection) {
    // Each non-null object is appended, and a null object clears the collection.
    return [&collection](std::shared_ptr<T> object) {
        if (object) {
            collection.push_back(std::move(object));
        } else {
            collection.clear();
        }
    };
}

}  // namespace

FeedbackFormView::FeedbackFormView() : LegacyFormView(LegacyFormKind::feedback) {
    declareOutlet("viewStarMain", viewStarMain);
    declareOutlet<ui::View>("viewStar", collect(viewStar), true);
    declareOutlet<ui::Button>("buttonStar", collect(buttonStar), true);
    declareOutlet<ui::ImageView>("imageStar", collect(imageStar), true);
    registerAction("selectStar:", [this](const std::shared_ptr<base::Object>& sender) { selectStar(sender); });
}

// The inner section starts 20 points below the main star view, or at 0 without it.
double FeedbackFormView::innerTop() const { return viewStarMain ? viewStarMain->frame().maxY() + 20 : 0; }

void FeedbackFormView::selectStar(const std::shared_ptr<base::Object>& sender) {
    auto button = std::dynamic_pointer_cast<ui::View>(sender);
    // Only tags from 0 to kStars - 1 count. A tag of 2 means 3 stars, and with a ratingLimit of 3
    // the inner section stays shown.
    if (!button || button->tag() < 0 || button->tag() >= kStars) return;
    const int stars = button->tag() + 1;
    selectedStarRating = std::to_string(stars);
    isHideFeedback = ratingLimit < stars;
    if (viewInner) viewInner->setHidden(isHideFeedback);
    for (std::size_t i = 0; i < imageStar.size(); ++i) {
        // Star i is highlighted when i is less than the rating, so tag 2 lights stars 0, 1 and 2.
        if (imageStar[i]) imageStar[i]->setHighlighted(static_cast<int>(i) < stars);
    }
}

}  // namespace velk
