/*
 * Applies configured branding to the feedback form in three steps: the header and input fields,
 * the star rating, and the submit button with the four attachment actions. Colours come from
 * branding keys through colorFromHex and images from the framework bundle at screen scale. Fonts
 * come from hostFont with a weight suffix, and the current font stays when hostFont gives none.
 * styleHeaderAndFields locks the field views' outlets and uses them directly, so they must already
 * be bound. styleActionsAndSubmit creates the action icons, labels and stacks and writes them back
 * into the controller.
 */
#include <velk/screens/FeedbackFormViewController.hpp>

#include <velk/agent/ColorHex.hpp>
#include <velk/agent/ConfigurationDocument.hpp>
#include <velk/agent/PixelSize.hpp>
#include <velk/gfx/Bundle.hpp>
#include <velk/screens/ImageTint.hpp>
#include <velk/screens/HostFont.hpp>
#include <velk/screens/VLNavigationbarView.hpp>
#include <velk/screens/ViewSingleSelect.hpp>
#include <velk/screens/ViewTextArea.hpp>
#include <velk/screens/ViewTextField.hpp>
#include <velk/ui/Button.hpp>
#include <velk/ui/ImageView.hpp>
#include <velk/ui/Label.hpp>
#include <velk/ui/Screen.hpp>
#include <velk/ui/StarRatingView.hpp>
#include <velk/ui/TextField.hpp>
#include <velk/ui/TextView.hpp>

namespace velk {

namespace {

using Doc = ConfigurationDocument;

// Submit corner radius used when the branding gives no pixel value. The next two constants are the
// submit border width and the gap inside and between the actions.
constexpr double kDefaultSubmitRadius = 8;
constexpr double kSubmitBorderWidth = 2;
constexpr double kActionSpacing = 8;

gfx::Color brandColor(const base::Value& branding, std::string_view key) {
    return colorFromHex(base::textOr(branding, key));
}

// Gives none when the bundle has no image of that name; callers then keep their current images.
std::optional<gfx::Image> frameworkImage(const std::string& name) {
    return gfx::Bundle::framework().image(name, ui::Screen::main().scale());
}

template <class View>
void applyHostFont(View& view, std::string_view suffix, double size) {
    if (auto font = hostFont(suffix, size)) {
        view.setFont(*font);
    }
}

}  // namespace

void FeedbackFormViewController::styleHeaderAndFields(const base::Value& branding,
                                                      const base::Value& widgetLookAndFeel) {
    setBackgroundColor(brandColor(branding, Doc::kBrandingAgentBg));
    // The navigation bar gets a weak delegate, so it does not keep the controller alive.
    auto self = std::static_pointer_cast<FeedbackFormViewController>(sharedView());
    navigationView = VLNavigationbarView::make(widgetLookAndFeel, branding, std::weak_ptr<VLNavigationbarDelegate>(self));
    emailTextField->titleString = Doc::localizedText(localization, "velk_email_field_title_optional");
    emailTextField->placeHolderString = Doc::localizedText(localization, "velk_feedback_email_field_placeholder");
    // The logo address comes from detailDictionay, not from branding.
    loadLogo(base::textOr(detailDictionay, Doc::kLogo));

    // Each view is locked once and reused below for fonts and colours. None is checked before use,
    // so every outlet must be bound.
    const auto emailInput = emailTextField->textFieldMessage.lock();
    const auto categoryText = categoryTextField->textFieldMessage.lock();
    const auto commentInput = commentTextView->textReason.lock();
    const std::vector<std::shared_ptr<ui::Label>> titles{emailTextField->labelTitle.lock(),
                                                         commentTextView->labelTitle.lock(),
                                                         categoryTextField->labelTitle.lock()};
    applyHostFont(*ratingLabel, "-Bold", 17);
    applyHostFont(*ratingTitleLabel, "-Medium", 19);
    applyHostFont(*emailInput, "-Regular", 15);
    applyHostFont(*categoryText, "-Regular", 15);
    applyHostFont(*commentInput, "-Regular", 15);
    for (const auto& title : titles) {
        applyHostFont(*title, "-Medium", 15);
    }

    styleStars(branding);

    ratingTitleLabel->setTextColor(brandColor(branding, Doc::kBrandingMainSubtitle));
    const gfx::Color labelColor = brandColor(branding, Doc::kBrandingInputLabelColor);
    // The rating heading shares the field titles' label colour, while the rating title uses the
    // main subtitle colour.
    ratingHeadingLabel->setTextColor(labelColor);
    for (const auto& title : titles) {
        title->setTextColor(labelColor);
    }
    const gfx::Color textColor = brandColor(branding, Doc::kBrandingInputFieldTextColor);
    emailInput->setTextColor(textColor);
    commentInput->setTextColor(textColor);
    categoryText->setTextColor(textColor);

    const std::string boxText = base::textOr(branding, Doc::kBrandingInputFieldBgColor);
    // Unlike the other colours, an absent input background gives a clear box instead of going
    // through colorFromHex.
    const gfx::Color box = boxText.empty() ? gfx::Color::clear() : colorFromHex(boxText);
    emailTextField->viewField.lock()->setBackgroundColor(box);
    commentTextView->viewBox.lock()->setBackgroundColor(box);
    categoryTextField->viewField.lock()->setBackgroundColor(box);
}

void FeedbackFormViewController::styleStars(const base::Value& branding) {
    const gfx::Color selected = brandColor(branding, Doc::kBrandingSelectedStarColor);
    const gfx::Color unselected = brandColor(branding, Doc::kBrandingUnselectedStarColor);
    starRatingView->setTintColor(selected);
    if (auto star = frameworkImage("selected_star")) {
        // One star image serves all three states: empty and half take the unselected tint, and
        // filled takes the selected one. With no image, the stars keep their current images.
        starRatingView->setEmptyStarImage(tinted(*star, unselected));
        starRatingView->setHalfStarImage(tinted(*star, unselected));
        starRatingView->setFilledStarImage(tinted(*star, selected));
    }
    // Whole stars only; each change sends "ratingValueChanged" to the controller.
    starRatingView->setAllowsHalfStars(false);
    starRatingView->addTarget(shared_from_this(), "ratingValueChanged", ui::ControlEvent::valueChanged);
    starRatingView->setEnabled(true);
    starRatingView->setAlpha(1);
    // Stars show only for plain feedback and are hidden for any other report kind.
    starRatingView->setHidden(feedbackType != FeedbackType::feedback);
    starRatingView->setAccessibilityIdentifier("velk.form.stars");
}

void FeedbackFormViewController::styleActionsAndSubmit(const base::Value& branding) {
    submitButton->setTitle(Doc::localizedText(localization, "velk_submit_button_title"));
    submitButton->layer().cornerRadius =
        pixelValue(base::textOr(branding, Doc::kBrandingPrimaryButtonBorderRadius)).value_or(kDefaultSubmitRadius);
    submitButton->layer().borderColor = brandColor(branding, Doc::kBrandingPrimaryButtonBorderColor);
    submitButton->layer().borderWidth = kSubmitBorderWidth;
    submitButton->setTitleColor(brandColor(branding, Doc::kBrandingPrimaryButtonTextColor));
    applyHostFont(*submitButton->titleLabel(), "-Medium", 16);
    submitButton->setBackgroundColor(brandColor(branding, Doc::kBrandingPrimaryButtonBg));

    attachmentTitlelabel->setTextColor(brandColor(branding, Doc::kBrandingAttachmentHelperColor));
    applyHostFont(*attachmentTitlelabel, "-Medium", 13);

    const gfx::Color iconColor = brandColor(branding, Doc::kBrandingInputLabelColor);
    const gfx::Font labelFont = hostFont("-Regular", 10).value_or(gfx::Font::systemFont(10));
    // Holds references to the controller's icon and container members, so the loop below assigns
    // them directly.
    struct Made {
        std::shared_ptr<ui::ImageView>& icon;
        const char* image;
        std::shared_ptr<ui::Label> label;
        std::shared_ptr<ui::StackView>& container;
        const char* identifier;
    };
    // The fallback is used when the localized text is empty. Only the file action has a non-empty
    // fallback, "ATTACH FILE".
    auto text = [this](const char* key, const char* fallback) {
        const std::string found = Doc::localizedText(localization, key);
        return found.empty() ? std::string(fallback) : found;
    };
    Made made[] = {
        {imageScreenshot, "screenshot_Icon", makeActionLabel(text("velk_screenshot_title", ""), iconColor, labelFont),
         screenshotContainer, "velk.form.action.screenshot"},
        {videoRecordingImageView, "video_recording",
         makeActionLabel(text("velk_video_recording_title", ""), iconColor, labelFont), videoRecordingContainer,
         "velk.form.action.recording"},
        {imageAudio, "audio_recording", makeActionLabel(text("velk_audio_recording_title", ""), iconColor, labelFont),
         audioRecordingContainer, "velk.form.action.audio"},
        {attachmentImageView, "attachment_Icon",
         makeActionLabel(text("attachFile_title", "ATTACH FILE"), iconColor, labelFont), attachmentContainer,
         "velk.form.action.file"},
    };
    for (Made& action : made) {
        // When the image is missing, the icon member keeps the view it already held and is styled
        // as is.
        if (auto image = frameworkImage(action.image)) {
            action.icon = std::make_shared<ui::ImageView>(tinted(*image, iconColor));
        }
        action.icon->setContentMode(gfx::ContentMode::scaleAspectFit);
        // Each action stacks its icon above its label, centred and 8 points apart.
        action.container = std::make_shared<ui::StackView>(std::vector<std::shared_ptr<ui::View>>{action.icon, action.label});
        action.container->setAxis(ui::LayoutAxis::vertical);
        action.container->setSpacing(kActionSpacing);
        action.container->setAlignment(ui::StackView::Alignment::center);
        action.container->setAccessibilityIdentifier(action.identifier);
    }
    // Labels are written back by array position, matching the order of made: 0 screenshot, 1
    // recording, 2 audio, 3 file.
    imageScreenshotLabel = made[0].label;
    videoRecordingLabel = made[1].label;
    audioLable = made[2].label;
    attachFileLabel = made[3].label;

    actionHStack = std::make_shared<ui::StackView>();
    actionHStack->setAxis(ui::LayoutAxis::horizontal);
    // Equal widths: with plain fill one action would take all the room the others' labels leave.
    actionHStack->setDistribution(ui::StackView::Distribution::fillEqually);
    actionHStack->setSpacing(kActionSpacing);
    // Top alignment keeps the icons level when the labels wrap to different heights.
    actionHStack->setAlignment(ui::StackView::Alignment::top);
    arrangeWithinMargins(*actionHStack, {8, 8, 8, 8});
}

}  // namespace velk
