/*
 * Configures the feedback form from the configuration document: the settings section for the
 * form's kind, the required fields and their titles, the category list and chooser, the e-mail
 * prefill, the attachment action row and the header logo. updateFeedbackForm is the entry point;
 * it runs setupUI, then configureFromSettings, which calls configureRequiredFields before
 * configureMessageAndCategories, and then starts keyboard observation and the Done toolbar.
 * actions() describes the action row once, for applyFeatureToggles, which adds or removes each
 * container, and for refreshAttachmentActions, which dims only the containers in the row. loadLogo
 * downloads the logo and applies it on the main run loop unless the form has closed.
 */
#include <velk/screens/FeedbackFormViewController.hpp>

#include <velk/agent/AppManager.hpp>
#include <velk/agent/ColorHex.hpp>
#include <velk/agent/ConfigurationDocument.hpp>
#include <velk/agent/HTMLText.hpp>
#include <velk/agent/PixelSize.hpp>
#include <velk/agent/UserDefaultManager.hpp>
#include <velk/agent/UserModel.hpp>
#include <velk/agent/ViewHelpers.hpp>
#include <velk/base/Console.hpp>
#include <velk/base/RunLoop.hpp>
#include <velk/base/URL.hpp>
#include <velk/screens/CategorySelectionView.hpp>
#include <velk/screens/VLNavigationbarView.hpp>
#include <velk/screens/ViewSingleSelect.hpp>
#include <velk/screens/ViewTextArea.hpp>
#include <velk/screens/ViewTextField.hpp>
#include <velk/ui/Button.hpp>
#include <velk/ui/ImageView.hpp>
#include <velk/ui/Label.hpp>
#include <velk/ui/TextField.hpp>
#include <velk/ui/layout/LayoutHelper.hpp>

namespace velk {

namespace {

using Doc = ConfigurationDocument;

// The logo's width once loaded; a width of 0 hides it.
constexpr double kLogoWidth = 60;
constexpr double kFieldBorderWidth = 1;
// The alpha of the actions' icons and labels while an attachment is held.
constexpr double kDimmedAlpha = 0.4;
constexpr double kSubmitBottom = -10;
// The gap between the navigation bar and the category chooser below it.
constexpr double kCategoryChooserGap = 20;

// A missing flag counts as not required.
bool required(const base::Value& settings, std::string_view key) {
    return Doc::wholeNumberFlag(settings, key).value_or(false);
}

// A settings text with " (required)" after it when the field is required; none when the settings lack it.
std::optional<std::string> headingText(const base::Value& settings, std::string_view key, bool isRequired) {
    // Example: heading "Category" for a required field gives "Category (required)". An empty or
    // missing heading gives none, and callers fall back to their own text.
    const std::string heading = base::textOr(settings, key);
    if (heading.empty()) {
        return std::nullopt;
    }
    return isRequired ? heading + " (required)" : heading;
}

}  // namespace

// Bug reports and feature requests read their own sections; the feedback kind, and any value the
// switch does not return for, read feedbackSettings.
const base::Value& FeedbackFormViewController::settingsForKind() const {
    switch (feedbackType) {
        case FeedbackType::bug: return bugReportSettings;
        case FeedbackType::featureRequest: return featureSettings;
        case FeedbackType::feedback: break;
    }
    return feedbackSettings;
}

void FeedbackFormViewController::updateFeedbackForm() {
    // The view model gets the kind before the form is built and configured.
    viewModel.feedbackType = feedbackType;
    setupUI();
    configureFromSettings();
    startObservingKeyboard();
    addDoneButtonToolbar();
    // The chips panel starts hidden; layoutSubCategoryChips shows it once a category has rows.
    subCategoriesView->setHidden(true);
    ratingTitleLabel->setHidden(true);
}

void FeedbackFormViewController::configureFromSettings() {
    categoryTextField->mainWindow = mainWindow;
    // E-mail is first marked required from the document's top level; configureRequiredFields may
    // then override this with the kind's own flag.
    viewModel.setEmailRequired(required(detailDictionay, Doc::kRequireEmail));
    const base::Value& settings = settingsForKind();
    configureRequiredFields(settings);
    attachmentTitlelabel->setText(Doc::localizedText(localization, "velk_feedback_attachment_help_title"));
    emailTextField->titleString = Doc::localizedText(
        localization, viewModel.isEmailRequired() ? "velk_feedback_email_field_title_required"
                                                  : "velk_email_field_title_optional");
    // Fills listOfCategory, which the chooser check and the single-category case below read, so it
    // must run before them.
    configureMessageAndCategories(settings);

    auto self = std::static_pointer_cast<FeedbackFormViewController>(sharedView());
    emailTextField->delegate = self;
    emailTextField->updateView();
    categoryTextField->delegate = self;
    categoryTextField->updateView();
    commentTextView->updateView();

    const base::Value branding = base::dictOr(detailDictionay, Doc::kBranding);
    const gfx::Color border = colorFromHex(base::textOr(branding, Doc::kBrandingInputBorderColor));
    // A missing radius is read as "8px"; text that pixelValue cannot read gives 0.
    const double radius = pixelValue(base::textOr(branding, Doc::kBrandingInputBorderRadius, "8px")).value_or(0);
    for (const auto& box : {emailTextField->viewField.lock(), commentTextView->viewBox.lock(),
                            categoryTextField->viewField.lock()}) {
        setBorder(*box, border, radius, kFieldBorderWidth);
    }

    categoryTextField->detailDictionay = detailDictionay;
    std::weak_ptr<FeedbackFormViewController> weak = self;
    // Picking in the field clears the old chips and hides the panel before the new category's rows
    // are built.
    categoryTextField->closureDidSelectCategory = [weak](const MutableDictionary& category) {
        if (auto form = weak.lock()) {
            form->arrayOfSubList.clear();
            form->subCategoriesView->setHidden(true);
            form->buildSubCategoryList(*category);
        }
    };

    // With no category to choose from, the panel could never be left by "Next": the form goes without it.
    if (feedbackType == FeedbackType::feedback && base::textOr(settings, Doc::kType) == Doc::kDynamicType &&
        !listOfCategory->empty()) {
        // The category field is hidden in favour of the chooser, so it is no longer required.
        viewModel.setCategoryRequired(false);
        categoryTextField->setHidden(true);
        // The chooser covers the form from just below the navigation bar, and its back button
        // closes the whole form.
        auto chooser = std::make_shared<CategorySelectionView>(
            detailDictionay, *listOfCategory, [weak](const std::optional<ProductCategories>& category, bool ignored) {
                if (auto form = weak.lock()) {
                    form->handleCategorySelection(category, ignored);
                }
            });
        chooser->backButton->addTarget(self, "closeView:", ui::ControlEvent::touchUpInside);
        addSubview(chooser);
        ui::LayoutHelper::pinEdgesToSuperview(*chooser, {}, ui::LayoutHelper::Edge::top, ui::kLayoutPriorityRequired,
                                              true);
        chooser->topAnchor().constraintEqualTo(navigationView->bottomAnchor(), kCategoryChooserGap)->setActive(true);
    }

    // With a single category, its name is written into the field up front, so nothing needs
    // choosing.
    if (listOfCategory->size() == 1) {
        categoryTextField->textFieldMessage.lock()->setText(
            base::textOr(*listOfCategory->front(), Doc::kCategoryName));
    }
}

void FeedbackFormViewController::configureRequiredFields(const base::Value& settings) {
    // The required flags come from the kind's own section; a missing flag reads as false.
    viewModel.setCategoryRequired(required(settings, Doc::kReqCategory));
    viewModel.setCommentRequired(required(settings, Doc::kReqComments));
    // Only the feedback kind shows the stars: a rating the user cannot give is not asked for.
    viewModel.isRatingRequired = feedbackType == FeedbackType::feedback && required(settings, Doc::kReqRating);
    // A kind-level e-mail flag overrides the document-level one only when it is present.
    if (auto email = Doc::wholeNumberFlag(settings, Doc::kReqEmail)) {
        viewModel.setEmailRequired(*email);
    }

    const bool categoryRequired = viewModel.isCategoryRequired();
    // Example: with no category heading and the field required, the title becomes kSelectCategory
    // followed by " (required)".
    categoryTextField->labelTitle.lock()->setText(
        headingText(settings, Doc::kCategoryHeading, categoryRequired)
            .value_or(categoryRequired ? std::string(kSelectCategory) + " (required)" : std::string(kSelectCategory)));
    categoryTextField->placeHolderString =
        std::string(categoryRequired ? kSelectCategoryRequired : kSelectCategory);

    const bool commentRequired = viewModel.isCommentRequired();
    // The feedback kind always shows the plain localized title. For the other kinds, a required
    // comment switches to the required key, and the kind's own heading wins over it when set.
    const std::string tableTitle = Doc::localizedText(
        localization, commentRequired && feedbackType != FeedbackType::feedback
                          ? "velk_feedback_general_comments_title_required"
                          : "velk_feedback_general_comments_title");
    commentTextView->labelTitle.lock()->setText(
        feedbackType == FeedbackType::feedback
            ? tableTitle
            : headingText(settings, Doc::kGeneralCommentsHeading, commentRequired).value_or(tableTitle));
}

void FeedbackFormViewController::configureMessageAndCategories(const base::Value& settings) {
    // The default message stays unless a non-feedback kind has a dialog message; a non-empty
    // message that converts from HTML then replaces the label's text with styled text, for every
    // kind.
    ratingTitleLabel->setText(std::string(kDefaultMessage));
    const std::string message = base::textOr(settings, Doc::kDialogMsg);
    if (feedbackType == FeedbackType::feedback) {
        ratingHeadingLabel->setText(Doc::localizedText(localization, "velk_feedback_rating_title"));
    } else if (!message.empty()) {
        ratingTitleLabel->setText(message);
    }
    if (!message.empty()) {
        if (auto styled = htmlToAttributedString(message)) {
            ratingTitleLabel->setAttributedText(std::move(styled));
        }
    }

    // Rows are appended to listOfCategory, and each keeps only the name and feedbacks keys; an
    // entry that is not a dictionary still adds an empty row.
    for (const base::Value& entry : base::listOr(settings, Doc::kCategories)) {
        base::Value row = base::Value::object();
        for (std::string_view key : {Doc::kCategoryName, Doc::kCategoryFeedbacks}) {
            if (entry.is_object() && entry.contains(key)) {
                row[std::string(key)] = entry[std::string(key)];
            }
        }
        listOfCategory->push_back(std::make_shared<base::Value>(std::move(row)));
    }
    categoryTextField->arrayOfList = listOfCategory;
    categoryTextField->setHidden(listOfCategory->empty());
    if (listOfCategory->empty()) {
        // A hidden field cannot be filled in, so it is not asked for.
        viewModel.setCategoryRequired(false);
    }
    prefillEmail(base::flagOr(settings, Doc::kReqDisplayEmail));
}

void FeedbackFormViewController::prefillEmail(bool displayEmail) {
    // The user is read from the stored defaults; with no decodable user or no address, the field
    // is shown empty.
    const base::Value stored = UserDefaultManager::dictionary(std::string(UserDefaultManager::kUserInfoKey));
    const std::optional<UserModel> user = UserModel::decode(stored);
    if (!user || !user->email) {
        emailTextField->setHidden(false);
        return;
    }
    emailTextField->textFieldMessage.lock()->setText(*user->email);
    // A stored address the form would refuse stays in sight, where the user can correct it.
    emailTextField->setHidden(!displayEmail && FeedFormViewModel::isValidEmail(*user->email));
}

// The four attachment actions, each with the settings key that turns it on, in the order
// applyFeatureToggles uses by index.
std::vector<FeedbackFormViewController::Action> FeedbackFormViewController::actions() const {
    return {
        {screenshotContainer, imageScreenshot, imageScreenshotLabel, Doc::kEnableScreenshot},
        {videoRecordingContainer, videoRecordingImageView, videoRecordingLabel, Doc::kEnableScreenRecording},
        {audioRecordingContainer, imageAudio, audioLable, Doc::kEnableAudioRecording},
        {attachmentContainer, attachmentImageView, attachFileLabel, Doc::kEnableFileAttachment},
    };
}

// A missing or non-boolean key leaves the action as it was, shown or hidden; only a boolean value
// changes it.
void FeedbackFormViewController::applyToggle(const Action& action) {
    const auto it = feedbackSettings.find(action.enableKey);
    if (it == feedbackSettings.end() || !it->is_boolean()) {
        return;
    }
    const bool enabled = it->get<bool>();
    if (action.enableKey == Doc::kEnableScreenRecording) {
        base::console().print(std::string("videoRecordState ") + (enabled ? "true" : "false"));
    }
    for (const auto& view : {std::static_pointer_cast<ui::View>(action.container), action.icon, action.label}) {
        view->setHidden(!enabled);
    }
    // An enabled action is appended to the row and a disabled one is taken out, so
    // refreshAttachmentActions skips it.
    if (enabled) {
        actionHStack->addArrangedSubview(action.container);
    } else {
        actionHStack->removeArrangedSubview(action.container.get());
    }
}

void FeedbackFormViewController::applyFeatureToggles() {
    const std::vector<Action> all = actions();
    // The first three actions (screenshot, screen recording, audio) are applied before the help
    // label's state is set, and the file action after it.
    for (std::size_t i = 0; i < 3; ++i) {
        applyToggle(all[i]);
    }
    // The help label shows when any of the three capture actions is on; the file action alone does
    // not show it.
    const bool helps = base::flagOr(feedbackSettings, Doc::kEnableScreenshot) ||
                       base::flagOr(feedbackSettings, Doc::kEnableAudioRecording) ||
                       base::flagOr(feedbackSettings, Doc::kEnableScreenRecording);
    attachmentTitlelabel->setHidden(!helps);
    applyToggle(all[3]);
    // A picture attached while the form was built: its actions are dimmed now that they are in their row.
    if (viewModel.hasAttachment()) {
        refreshAttachmentActions(false);
    }
}

void FeedbackFormViewController::refreshAttachmentActions(bool enabled) {
    const double alpha = enabled ? 1.0 : kDimmedAlpha;
    for (const Action& action : actions()) {
        const auto& arranged = actionHStack->arrangedSubviews();
        // Actions not in the row are skipped, so a hidden action keeps its alpha and interaction.
        if (std::find(arranged.begin(), arranged.end(), action.container) == arranged.end()) {
            continue;
        }
        action.icon->setAlpha(alpha);
        action.label->setAlpha(alpha);
        action.container->setUserInteractionEnabled(enabled);
    }
    // Disabling also resets the submit button's bottom offset, while enabling leaves it as it is.
    if (!enabled && submitButtonBottomConstraint) {
        submitButtonBottomConstraint->setConstant(kSubmitBottom);
    }
}

// Replaces the width constraint rather than changing it: the old one is deactivated before the new
// one is made active. A width of 0 also hides the logo.
void FeedbackFormViewController::setLogoWidth(double width) {
    auto& logo = *navigationView->logoImage;
    logo.setHidden(width == 0);
    if (navigationView->logoWidthConstraint) {
        navigationView->logoWidthConstraint->setActive(false);
    }
    navigationView->logoWidthConstraint = logo.widthAnchor().constraintEqualToConstant(width);
    navigationView->logoWidthConstraint->setActive(true);
}

void FeedbackFormViewController::loadLogo(const std::string& urlString) {
    const std::optional<base::URL> address = base::URL::parse(urlString);
    // Only an address that parses and that isHTTP accepts is downloaded; anything else hides the
    // logo at once.
    if (!address || !address->isHTTP()) {
        setLogoWidth(0);
        return;
    }
    std::weak_ptr<FeedbackFormViewController> weak =
        std::static_pointer_cast<FeedbackFormViewController>(sharedView());
    AppManager::shared().downloadImage(urlString, [weak](bool success, std::string, std::optional<gfx::Image> image) {
        // The view changes are made on the main run loop, whichever thread the download answers
        // on.
        base::RunLoop::main().async([weak, success, image = std::move(image)] {
            auto form = weak.lock();
            // A form that closed meanwhile is left as it is.
            if (!form || form->closed_) {
                return;
            }
            // A failed download, or one with no image, hides the logo.
            if (success && image) {
                form->navigationView->logoImage->setImage(*image);
                form->setLogoWidth(kLogoWidth);
            } else {
                form->setLogoWidth(0);
            }
        });
    });
}

}  // namespace velk
