/*
 * Fills and lays out the thank-you screen. updateView() colours and fonts the two thank-you labels
 * from the branding in `detailDictionay` and the app's font, then sets their texts from the
 * localization table. It shows the configured message only when there is one, starts the logo and
 * survey animations, and finally requests layout. layoutSubviews() measures the visible subviews
 * of the content column; when they would run past the bottom safe area, it moves the column up and
 * enlarges the scroll view's content so the rest scrolls. Survey and skip taps go to the owner's
 * callbacks, and hideSurvey() hides the survey parts and lays out again.
 */
#include <velk/screens/ViewThanks.hpp>

#include <algorithm>

#include <velk/agent/AppManager.hpp>
#include <velk/agent/ColorHex.hpp>
#include <velk/agent/ConfigurationDocument.hpp>
#include <velk/base/Console.hpp>
#include <velk/base/URL.hpp>
#include <velk/gfx/Font.hpp>
#include <velk/screens/ThanksAnimations.hpp>
#include <velk/ui/AnimationView.hpp>
#include <velk/ui/Button.hpp>
#include <velk/ui/Label.hpp>
#include <velk/ui/ScrollView.hpp>
#include <velk/ui/VectorAnimation.hpp>

namespace velk {
namespace {

constexpr double kTitleFontSize = 18;
constexpr double kSurveyCornerRadius = 25;
// The room kept above and below the column when it has to move.
constexpr double kColumnMargin = 20;

}  // namespace

ViewThanks::ViewThanks() {
    declareOutlet("scrollView", scrollView);
    declareOutlet("contentView", contentView);
    declareOutlet("thankYouLbl", thankYouLbl);
    declareOutlet("labelTitle", labelTitle);
    declareOutlet("labelMessage", labelMessage);
    declareOutlet("logoImage", logoImage);
    declareOutlet("surveyImageView", surveyImageView);
    declareOutlet("surveyHolderView", surveyHolderView);
    declareOutlet("surveyDesc", surveyDesc);
    declareOutlet("surveySkipButton", surveySkipButton);
    registerAction("buttontapped", [this](const std::shared_ptr<base::Object>&) { buttontapped(); });
    registerAction("skipTapped", [this](const std::shared_ptr<base::Object>&) { skipTapped(); });
}

void ViewThanks::updateView() {
    auto title = labelTitle.lock();
    auto thanks = thankYouLbl.lock();
    auto message = labelMessage.lock();
    setBackgroundColor(gfx::Color::whiteColor());
    // A reply without the label colour keeps the interface file's colour rather than turning the texts grey.
    const base::Value branding = base::dictOr(detailDictionay, ConfigurationDocument::kBranding);
    if (const auto colour = base::asText(branding.value(ConfigurationDocument::kBrandingInputLabelColor, base::Value()));
        colour) {
        thanks->setTextColor(colorFromHex(*colour));
        title->setTextColor(colorFromHex(*colour));
    }
    const AppManager& app = AppManager::shared();
    // Without a configured font name, or when the family has no medium face, the interface file's
    // fonts stay.
    if (app.fontName) {
        if (auto font = gfx::Font::named(*app.fontName + "-Medium", kTitleFontSize)) {
            title->setFont(*font);
            thanks->setFont(*font);
        }
    }
    title->setText(
        ConfigurationDocument::localizedText(app.localization, "velk_feedback_successfull_submission_subtitle"));
    thanks->setText(ConfigurationDocument::localizedText(app.localization, "velk_successfull_submission_text"));
    message->setText(thanksMessage);
    // An empty message hides its label, so layoutSubviews leaves it out of the column's extent.
    message->setHidden(thanksMessage.empty());
    surveyHolderView->layer().cornerRadius = kSurveyCornerRadius;
    playAnimation(ThanksAnimations::kSurveyAnimationName, surveyImageView);
    playAnimation(ThanksAnimations::kLogoAnimationName, logoImage.lock());
    setNeedsLayout();
}

void ViewThanks::layoutSubviews() {
    ui::View::layoutSubviews();
    auto scroll = scrollView.lock();
    auto content = contentView.lock();
    if (!scroll || !content) {
        return;
    }
    // Starts `top` at the content's height and `bottom` at zero, so with no visible subview top is
    // not below bottom and the column stays put.
    double top = content->bounds().height();
    double bottom = 0;
    // Only visible subviews count, so hiding the survey or the message shortens the span.
    for (const auto& sub : content->subviews()) {
        if (!sub->isHidden()) {
            top = std::min(top, sub->frame().minY());
            bottom = std::max(bottom, sub->frame().maxY());
        }
    }
    const gfx::EdgeInsets safe = safeAreaInsets();
    const double height = bounds().height();
    double shift = 0;
    // The column moves only when its lowest visible subview, plus the margin and the bottom inset,
    // would reach past the view's height.
    if (top < bottom && bottom + kColumnMargin + safe.bottom > height) {
        // Centred in the safe area when it fits there, else from its top.
        const double room = height - safe.top - safe.bottom;
        // Example: height 600, insets 40 and 30, so room is 530. A span from 300 to 620 gives
        // shift min(0, 40+105−300) = −155, which centres the span. A span from 100 to 700 gives
        // max(20, −35) = 20 and a shift of −40, placing the top at 60. The min with 0 means the
        // column is never moved down.
        shift = std::min(0.0, safe.top + std::max(kColumnMargin, (room - (bottom - top)) / 2) - top);
    }
    const gfx::Rect frame = content->frame();
    // The column's y becomes the shift itself, which is 0 when it does not move.
    content->setFrame({frame.x(), shift, frame.width(), frame.height()});
    // The scrollable height is at least the view's height. Otherwise it reaches the margin and
    // inset below the lowest visible subview: in the −40 example, max(600, 700−40+20+30) = 710.
    scroll->setContentSize({bounds().width(), std::max(height, bottom + shift + kColumnMargin + safe.bottom)});
}

void ViewThanks::playAnimation(std::string_view name, const std::shared_ptr<ui::AnimationView>& target) {
    if (!target) {
        return;
    }
    // Holds the view weakly, so an animation that arrives after the view is gone is dropped.
    const auto play = [weakTarget = std::weak_ptr(target)](std::shared_ptr<ui::VectorAnimation> animation) {
        auto view = weakTarget.lock();
        if (!view) {
            return;
        }
        view->setAnimation(std::move(animation));
        view->setContentMode(gfx::ContentMode::scaleToFill);
        view->setLoopMode(ui::AnimationView::LoopMode::loop);
        view->play();
    };
    // The shipped copy plays at once: an address that answers slowly, or never, leaves no empty place.
    play(ThanksAnimations::shipped(name));
    // With no address, only the shipped copy plays.
    const std::string address = ThanksAnimations::address(name);
    if (address.empty()) {
        return;
    }
    // A fetched document takes the shipped one's place when it comes; one that cannot be loaded (no such host, an
    // error, no animation) leaves the shipped one playing.
    const auto failed = [address] {
        base::console().error("The thank-you animation " + address + " could not be loaded; the shipped one is shown");
    };
    // An address that does not parse is logged, and the shipped copy stays.
    const std::optional<base::URL> url = base::URL::parse(address);
    if (!url) {
        failed();
        return;
    }
    // The callback keeps copies of both closures and nothing of the screen.
    ui::VectorAnimation::loadedFrom(*url, [play, failed](std::shared_ptr<ui::VectorAnimation> animation) {
        if (animation) {
            play(std::move(animation));
        } else {
            failed();
        }
    });
}

void ViewThanks::hideSurvey() {
    surveyImageView->setHidden(true);
    surveyDesc->setHidden(true);
    surveyHolderView->setHidden(true);
    surveySkipButton->setHidden(true);
    setNeedsLayout();
}

void ViewThanks::buttontapped() {
    // With no callback set, the tap does nothing.
    if (suveyButtonTapped) {
        suveyButtonTapped();
    }
}

void ViewThanks::skipTapped() {
    if (skipTappedCB) {
        skipTappedCB();
    }
}

}  // namespace velk
