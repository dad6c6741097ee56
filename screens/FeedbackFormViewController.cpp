/*
 * Builds the report form's view tree in code. The constructor creates and labels the fixed
 * controls and maps selector names to member functions. setupUI runs once the form is owned by a
 * shared pointer and has its configuration: it reads the per-kind and branding dictionaries,
 * styles the controls, assembles the layout and defers the attachment toggles to a later main-loop
 * turn. The finished layout has a navigation bar on top, a clipped container in the middle holding
 * a scroll view of the content stack, and the submit button pinned at the bottom. Tap recognizers
 * call methods by selector name, so every name given to addTap or addTarget must be one registered
 * in registerActions.
 */
#include <velk/screens/FeedbackFormViewController.hpp>

#include <velk/agent/AppManager.hpp>
#include <velk/agent/ConfigurationDocument.hpp>
#include <velk/base/RunLoop.hpp>
#include <velk/screens/VLNavigationbarView.hpp>
#include <velk/screens/ViewSingleSelect.hpp>
#include <velk/screens/ViewTextArea.hpp>
#include <velk/screens/ViewTextField.hpp>
#include <velk/ui/Button.hpp>
#include <velk/ui/ImageView.hpp>
#include <velk/ui/Label.hpp>
#include <velk/ui/ScrollView.hpp>
#include <velk/ui/StarRatingView.hpp>
#include <velk/ui/TapGestureRecognizer.hpp>
#include <velk/ui/TextField.hpp>
#include <velk/ui/TextInput.hpp>
#include <velk/ui/TextView.hpp>
#include <velk/ui/layout/LayoutHelper.hpp>

namespace velk {

namespace {

// The container and the submit button sit this many points in from each side, and the scroll
// view's first width is the form's width less twice this value.
constexpr double kSideInset = 20;
constexpr double kSubmitHeight = 45;
constexpr double kSubmitGap = 8;
// Set as the constant of submitButtonBottomConstraint once the layout is built.
constexpr double kSubmitBottom = -10;
constexpr double kStarsHeight = 40;
constexpr double kCommentHeight = 200;
constexpr double kIconSide = 30;

// Zero lines lets the label wrap onto as many lines as its text needs.
std::shared_ptr<ui::Label> wrappingLabel(const gfx::Font& font, gfx::TextAlignment alignment) {
    auto label = std::make_shared<ui::Label>();
    label->setNumberOfLines(0);
    label->setTextAlignment(alignment);
    label->setFont(font);
    return label;
}

std::shared_ptr<ui::StackView> column(std::vector<std::shared_ptr<ui::View>> views, double spacing) {
    auto stack = std::make_shared<ui::StackView>(views);
    stack->setAxis(ui::LayoutAxis::vertical);
    stack->setSpacing(spacing);
    return stack;
}

// The recognizer calls selector on target; for this form, the selector must be a name registered
// in registerActions.
void addTap(ui::View& view, const std::shared_ptr<base::Object>& target, const std::string& selector) {
    view.addGestureRecognizer(std::make_shared<ui::TapGestureRecognizer>(target, selector));
}

}  // namespace

FeedbackFormViewController::FeedbackFormViewController()
    : ratingTitleLabel(wrappingLabel(gfx::Font::systemFont(16), gfx::TextAlignment::center)),
      ratingLabel(wrappingLabel(gfx::Font::systemFont(gfx::Font::kDefaultSize), gfx::TextAlignment::center)),
      ratingHeadingLabel(wrappingLabel(gfx::Font::systemFont(18, gfx::FontWeight::bold), gfx::TextAlignment::center)),
      starRatingView(std::make_shared<ui::StarRatingView>()),
      emailTextField(ui::View::loadFromNib<ViewTextField>()),
      categoryTextField(ui::View::loadFromNib<ViewSingleSelect>()),
      commentTextView(ui::View::loadFromNib<ViewTextArea>()),
      imageScreenshot(std::make_shared<ui::ImageView>()),
      imageScreenshotLabel(std::make_shared<ui::View>()),
      imageAudio(std::make_shared<ui::ImageView>()),
      audioLable(std::make_shared<ui::View>()),
      attachmentTitlelabel(wrappingLabel(gfx::Font::systemFont(17, gfx::FontWeight::medium), gfx::TextAlignment::natural)),
      submitButton(std::make_shared<ui::Button>()),
      subCategoriesView(std::make_shared<ui::View>()),
      categoryTitleLabel(wrappingLabel(gfx::Font::systemFont(16, gfx::FontWeight::medium), gfx::TextAlignment::natural)),
      localization(AppManager::shared().localization),
      actionHStack(std::make_shared<ui::StackView>()),
      screenshotContainer(std::make_shared<ui::StackView>()),
      videoRecordingContainer(std::make_shared<ui::StackView>()),
      videoRecordingImageView(std::make_shared<ui::ImageView>()),
      videoRecordingLabel(std::make_shared<ui::Label>()),
      attachmentContainer(std::make_shared<ui::StackView>()),
      attachmentImageView(std::make_shared<ui::ImageView>()),
      attachFileLabel(std::make_shared<ui::Label>()),
      audioRecordingContainer(std::make_shared<ui::StackView>()),
      listOfCategory(std::make_shared<MutableDictionaryList>()) {
    // The category field shows kSelectCategoryRequired until a choice is made, and
    // validationMessage treats either constant as no category.
    categoryTextField->selectType = std::string(kSelectCategory);
    categoryTextField->labelTitle.lock()->setText("Categories list (required)");
    categoryTextField->placeHolderString = std::string(kSelectCategoryRequired);
    commentTextView->labelTitle.lock()->setText("generalCommentsHeading");
    commentTextView->textReason.lock()->setAccessibilityIdentifier("199999");
    emailTextField->setAccessibilityIdentifier("velk.form.email");
    categoryTextField->setAccessibilityIdentifier("velk.form.category");
    commentTextView->setAccessibilityIdentifier("velk.form.comment");
    attachmentTitlelabel->setText("Please attach screenshot (optional)");
    submitButton->setTitle(std::string());
    submitButton->setTitleColor(gfx::Color::whiteColor());
    submitButton->titleLabel()->setFont(gfx::Font::systemFont(17, gfx::FontWeight::semibold));
    submitButton->setBackgroundColor(gfx::Color::systemBlue());
    submitButton->layer().cornerRadius = 5;
    submitButton->setAccessibilityIdentifier("velk.form.submit");
    categoryTitleLabel->setLineBreakMode(gfx::LineBreakMode::byWordWrapping);
    categoryTitleLabel->sizeToFit();
    registerActions();
}

FeedbackFormViewController::~FeedbackFormViewController() = default;

// Maps each selector name to a member function; a tap whose name is not in this list finds no
// action. The lambdas capture this directly, not a shared pointer.
void FeedbackFormViewController::registerActions() {
    const std::vector<std::pair<std::string, void (FeedbackFormViewController::*)()>> plain{
        {"updateFeedbackForm", &FeedbackFormViewController::updateFeedbackForm},
        {"doneButtonTapped", &FeedbackFormViewController::doneButtonTapped},
        {"handleTapGesture", &FeedbackFormViewController::handleTapGesture},
        {"submitButtonTapped", &FeedbackFormViewController::submitButtonTapped},
        {"removeTextView", &FeedbackFormViewController::removeTextView},
        {"closeView:", &FeedbackFormViewController::closeView},
        {"contentStackViewTapped", &FeedbackFormViewController::contentStackViewTapped},
        {"videoRecordingContainerTapped", &FeedbackFormViewController::videoRecordingContainerTapped},
        {"screenshotContainerTapped", &FeedbackFormViewController::screenshotContainerTapped},
        {"attachmentContainerTapped", &FeedbackFormViewController::attachmentContainerTapped},
        {"audioRecordingContainerTapped", &FeedbackFormViewController::audioRecordingContainerTapped},
        {"ratingValueChanged", &FeedbackFormViewController::ratingValueChanged},
        {"dismiss", &FeedbackFormViewController::dismiss},
    };
    // Every entry here ignores its sender; "closeView:" keeps the colon in its name even though
    // closeView takes no argument.
    for (const auto& [selector, method] : plain) {
        registerAction(selector, [this, method](const std::shared_ptr<base::Object>&) { (this->*method)(); });
    }
    registerAction("handleTap:", [this](const std::shared_ptr<base::Object>&) { handleTap(); });
    // The sender is passed on to subCategoryViewTapped only when it is a gesture recognizer; any
    // other sender does nothing.
    registerAction("subCategoryViewTapped:", [this](const std::shared_ptr<base::Object>& sender) {
        if (auto recognizer = std::dynamic_pointer_cast<ui::GestureRecognizer>(sender)) {
            subCategoryViewTapped(*recognizer);
        }
    });
}

// Returns a centred, wrapping label with the given text, colour and font.
std::shared_ptr<ui::Label> FeedbackFormViewController::makeActionLabel(const std::string& text,
                                                                      const gfx::Color& color, const gfx::Font& font) {
    auto label = wrappingLabel(font, gfx::TextAlignment::center);
    label->setText(text);
    label->setTextColor(color);
    return label;
}

// Needs the form to be owned by a shared pointer, because sharedView supplies the pointer that its
// delegates hold weakly. Styling runs before assemble, and the navigation bar's colour is copied
// from the submit button only after styleActionsAndSubmit has set it.
void FeedbackFormViewController::setupUI() {
    using Doc = ConfigurationDocument;
    auto self = std::static_pointer_cast<FeedbackFormViewController>(sharedView());
    categoryTextField->delegate = self;
    emailTextField->textFieldMessage.lock()->setDelegate(std::weak_ptr<ui::TextFieldDelegate>(self));
    commentTextView->textReason.lock()->setDelegate(std::weak_ptr<ui::TextViewDelegate>(self));
    starRatingView->setMinimumValue(0);
    feedbackSettings = base::dictOr(detailDictionay, Doc::kFeedbackSettings);
    bugReportSettings = base::dictOr(detailDictionay, Doc::kBugSettings);
    featureSettings = base::dictOr(detailDictionay, Doc::kFeatureReqSettings);
    const base::Value widgetLookAndFeel = base::dictOr(detailDictionay, Doc::kWidgetLookAndFeel);
    const base::Value branding = base::dictOr(detailDictionay, Doc::kBranding);

    styleHeaderAndFields(branding, widgetLookAndFeel);
    styleActionsAndSubmit(branding);
    assemble();
    navigationView->setBackgroundColor(submitButton->backgroundColor());

    // The toggles run on a later main-loop turn, after the layout pass in assemble; the weak
    // pointer lets a form released in between skip them.
    std::weak_ptr<FeedbackFormViewController> weak = self;
    base::RunLoop::main().async([weak] {
        if (auto form = weak.lock()) {
            form->applyFeatureToggles();
        }
    });
}

// Margins are measured from the stack's own bounds, not the safe area, and the arranged views are
// laid out inside them.
void FeedbackFormViewController::arrangeWithinMargins(ui::StackView& stack, const gfx::EdgeInsets& margins) {
    stack.setLayoutMargins(margins);
    stack.setInsetsLayoutMarginsFromSafeArea(false);
    stack.setLayoutMarginsRelativeArrangement(true);
}

// The title gets 15 points on each side while the action row spans the full width; the whole
// section adds 12 points above and 15 below.
std::shared_ptr<ui::StackView> FeedbackFormViewController::makeAttachmentSection() {
    auto helper = column({attachmentTitlelabel}, 12);
    arrangeWithinMargins(*helper, {0, 15, 0, 15});
    auto section = column({helper, actionHStack}, 20);
    section->setAlignment(ui::StackView::Alignment::fill);
    section->setBackgroundColor(gfx::Color::clear());
    arrangeWithinMargins(*section, {12, 0, 15, 0});
    return section;
}

// Sets fieldsStackView, which assemble later unhides. For a bug report the content is
// ratingTitleLabel followed by the fields. For feedback, the heading, the 40-point centred stars
// and the rating label sit between them.
std::shared_ptr<ui::StackView> FeedbackFormViewController::makeContentStack() {
    auto ratingStack = column({starRatingView}, 0);
    ratingStack->setAlignment(ui::StackView::Alignment::center);
    ui::LayoutHelper::setHeight(*starRatingView, kStarsHeight);
    fieldsStackView = column({emailTextField, categoryTextField, subCategoriesView, commentTextView,
                              makeAttachmentSection()},
                             12);
    std::vector<std::shared_ptr<ui::View>> content{ratingTitleLabel};
    if (feedbackType == FeedbackType::feedback) {
        content.insert(content.end(), {ratingHeadingLabel, ratingStack, ratingLabel});
    }
    content.push_back(fieldsStackView);
    auto stack = column(content, 15);
    arrangeWithinMargins(*stack, {20, 0, 0, 0});
    return stack;
}

void FeedbackFormViewController::assemble() {
    using Helper = ui::LayoutHelper;
    // Added first because the container's bottom is tied to the button's top anchor below, which
    // needs both views in one tree.
    addSubview(submitButton);
    categoryTitleLabel->setHidden(true);
    auto content = makeContentStack();
    makePlaceholderPreview();

    // The view model reports each new attachment path through these handlers; they capture this
    // directly.
    viewModel.screenRecordingPathDidChange = [this](const auto& path) { showScreenRecordingPreview(path); };
    viewModel.screenShotPathDidChange = [this](const auto& path) { showScreenshotPreview(path); };
    viewModel.audioRecordingPathDidChange = [this](const auto& path) { showAudioRecordingPreview(path); };
    viewModel.fileAttachmentPathDidChange = [this](const auto& path) { showFilePreview(path); };
    attachmentTitlelabel->setHidden(false);

    auto container = std::make_shared<ui::View>();
    container->setBackgroundColor(gfx::Color::clear());
    container->setClipsToBounds(true);
    addSubview(container);
    // Added after the container, so the bar lies above it.
    addSubview(navigationView);
    // addTap appends its recognizer, so gestureRecognizers().back() below is this one.
    addTap(*content, shared_from_this(), "contentStackViewTapped");
    // Only a tap beside the fields: one on a text or on a view with taps of its own (the category field, a
    // chip, an action) is that view's.
    content->gestureRecognizers().back()->shouldBegin = [](ui::GestureRecognizer& tap) {
        // The walk starts at the deepest view under the touch and stops at the content stack,
        // which carries this recognizer itself and would otherwise always refuse. A tap on the
        // comment text meets a TextInput and is refused; a tap in the gap between fields hits the
        // stack directly and begins.
        ui::View* area = tap.view();
        for (auto hit = area->hitTest(tap.locationIn(area), nullptr).get(); hit && hit != area;
             hit = hit->superviewPtr()) {
            if (dynamic_cast<ui::TextInput*>(hit) || !hit->gestureRecognizers().empty()) {
                return false;
            }
        }
        return true;
    };

    // Pinned on every edge but the bottom, so the bar's own height decides where the container
    // starts.
    Helper::pinEdgesToSuperview(*navigationView, {}, Helper::Edge::bottom);
    container->setTranslatesAutoresizingMaskIntoConstraints(false);
    ui::LayoutConstraint::activate({
        container->leadingAnchor().constraintEqualTo(leadingAnchor(), kSideInset),
        container->trailingAnchor().constraintEqualTo(trailingAnchor(), -kSideInset),
        container->topAnchor().constraintEqualTo(navigationView->bottomAnchor()),
        container->bottomAnchor().constraintEqualTo(submitButton->topAnchor(), -kSubmitGap),
    });

    // The starting width is the form's width less both side insets (375 gives 335); the pinning at
    // the end then takes over the frame.
    scrollViewMain = std::make_shared<ui::ScrollView>(gfx::Rect{0, 0, bounds().width() - 2 * kSideInset, 0});
    // The scroll view holds fields, the vertical scroll wrapper around the content stack, not the
    // stack itself.
    fields = ContentStack::make(content);
    scrollViewMain->addSubview(fields);
    scrollViewMain->setShowsVerticalScrollIndicator(false);
    scrollViewMain->setBackgroundColor(gfx::Color::clear());
    container->addSubview(scrollViewMain);
    Helper::setHeight(*commentTextView, kCommentHeight);
    scrollViewMain->setKeyboardDismissMode(ui::ScrollView::KeyboardDismissMode::onDrag);

    // Pinned on every edge but the top, 20 points in from each side at required priority; the top
    // is left free because the height is fixed next.
    const auto submitEdges = Helper::pinEdgesToSuperview(*submitButton, {0, kSideInset, 0, kSideInset},
                                                         Helper::Edge::top, ui::kLayoutPriorityRequired, true);
    Helper::setHeight(*submitButton, kSubmitHeight);
    // Index 1 of the returned constraints is kept so its constant can be changed later, as it is a
    // few lines below.
    submitButtonBottomConstraint = submitEdges[1];
    // All four action icons get the same 30-by-30 square.
    for (const auto& icon : {imageScreenshot, videoRecordingImageView, imageAudio, attachmentImageView}) {
        Helper::setSize(*icon, {kIconSide, kIconSide});
    }
    // Runs after the action containers are in the content stack; the selectors it names must match
    // registerActions.
    wireTaps();

    fieldsStackView->setHidden(false);
    submitButtonBottomConstraint->setConstant(kSubmitBottom);
    // The scroll view fills the container down to the submit button, so the last fields are never cut off above
    // an empty band; pinned rather than resized by the container's changes, which a size of nothing would distort.
    Helper::pinEdgesToSuperview(*scrollViewMain);
    // Forces layout now, so the scroll view and fields have frames before applyFeatureToggles runs
    // on its later main-loop turn.
    layoutIfNeeded();
}

// The form is the target of each tap and of the submit button, and the button fires only on a
// touch that ends inside it.
void FeedbackFormViewController::wireTaps() {
    const auto self = shared_from_this();
    addTap(*videoRecordingContainer, self, "videoRecordingContainerTapped");
    addTap(*screenshotContainer, self, "screenshotContainerTapped");
    addTap(*audioRecordingContainer, self, "audioRecordingContainerTapped");
    addTap(*attachmentContainer, self, "attachmentContainerTapped");
    submitButton->addTarget(self, "submitButtonTapped", ui::ControlEvent::touchUpInside);
}

}  // namespace velk
