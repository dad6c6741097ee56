#pragma once
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <velk/base/NotificationCenter.hpp>
#include <velk/base/URL.hpp>
#include <velk/base/Value.hpp>
#include <velk/capture/AttachmentType.hpp>
#include <velk/gfx/Font.hpp>
#include <velk/screens/FeedFormViewModel.hpp>
#include <velk/screens/FeedbackType.hpp>
#include <velk/screens/MutableDictionary.hpp>
#include <velk/screens/ProductCategories.hpp>
#include <velk/screens/VLNavigationbarDelegate.hpp>
#include <velk/screens/VLVerticalScrollView.hpp>
#include <velk/ui/DocumentPickerDelegate.hpp>
#include <velk/ui/ImagePickerControllerDelegate.hpp>
#include <velk/ui/StackView.hpp>
#include <velk/ui/TextFieldDelegate.hpp>
#include <velk/ui/TextViewDelegate.hpp>
#include <velk/ui/View.hpp>

namespace velk::ui {
class Button;
class GestureRecognizer;
class ImageView;
class Label;
class LayoutConstraint;
class ScrollView;
class StarRatingView;
class ViewController;
class Window;
}  // namespace velk::ui

namespace velk {

class VLAttachmentView;
class VLNavigationbarView;
class ViewSingleSelect;
class ViewTextArea;
class ViewTextField;

// The one report form of the three kinds (feedback with a rating, bug report, feature request): a full-window
// view the opener places over the host's window, built in code from the configuration and branding. Its state
// lives in `viewModel`. Each concern has its own file:
//   FeedbackFormViewController.cpp  construction and layout
//   FeedbackFormAppearance.cpp      header, fields, rating, action row and submit button styling
//   FeedbackFormSettings.cpp        configuration from the per-kind settings, logo, attachment toggles, opening
//   FeedbackFormCategories.cpp      categories and sub-category chips
//   FeedbackFormKeyboard.cpp        keyboard, editing and dismissal
//   FeedbackFormAttachments.cpp     the attachment actions and previews
//   FeedbackFormSubmission.cpp      the submit button
class FeedbackFormViewController : public ui::View,
                                   public VLNavigationbarDelegate,
                                   public ui::TextFieldDelegate,
                                   public ui::TextViewDelegate,
                                   public ui::DocumentPickerDelegate,
                                   public ui::ImagePickerControllerDelegate {
public:
    using ContentStack = VLVerticalScrollView<ui::StackView>;

    // The category field's title and placeholder texts.
    static constexpr std::string_view kSelectCategory = "Select a Category";
    static constexpr std::string_view kSelectCategoryRequired = "Select a Category*";
    // The line above the fields when the settings give none.
    static constexpr std::string_view kDefaultMessage = "Please tell us with one you want to provide feedback on";
    // How long the opener slides the form in.
    static constexpr double kSlideDuration = 0.4;
    // The room the e-mail field's support view takes at the top while the field is edited.
    static constexpr int kEmailSupportHeight = 130;
    static constexpr std::string_view kCategoryRequiredMessage = "Please select category";
    // The photo library's access was refused.
    static constexpr std::string_view kPhotoLibraryDeniedMessage =
        "Allow access to your photos in Settings to attach a picture or a video from the library.";

    FeedbackFormViewController();
    ~FeedbackFormViewController() override;

    std::string className() const override { return "FeedbackFormViewController"; }

    FeedFormViewModel viewModel;
    FeedbackType feedbackType = FeedbackType::feedback;
    std::shared_ptr<ui::View> supportView;
    std::shared_ptr<ContentStack> fields;
    const std::shared_ptr<ui::Label> ratingTitleLabel;
    const std::shared_ptr<ui::Label> ratingLabel;
    const std::shared_ptr<ui::Label> ratingHeadingLabel;
    const std::shared_ptr<ui::StarRatingView> starRatingView;
    std::shared_ptr<ui::StackView> fieldsStackView;
    const std::shared_ptr<ViewTextField> emailTextField;
    const std::shared_ptr<ViewSingleSelect> categoryTextField;
    const std::shared_ptr<ViewTextArea> commentTextView;
    std::shared_ptr<ui::ImageView> imageScreenshot;
    std::shared_ptr<ui::View> imageScreenshotLabel;
    std::shared_ptr<ui::ImageView> imageAudio;
    std::shared_ptr<ui::View> audioLable;
    const std::shared_ptr<ui::Label> attachmentTitlelabel;
    const std::shared_ptr<ui::Button> submitButton;
    const std::shared_ptr<ui::View> subCategoriesView;
    const std::shared_ptr<ui::Label> categoryTitleLabel;
    const base::Value localization;
    std::shared_ptr<ui::StackView> actionHStack;
    std::shared_ptr<ui::StackView> screenshotContainer;
    std::shared_ptr<ui::StackView> videoRecordingContainer;
    std::shared_ptr<ui::ImageView> videoRecordingImageView;
    std::shared_ptr<ui::Label> videoRecordingLabel;
    std::shared_ptr<ui::StackView> attachmentContainer;
    std::shared_ptr<ui::ImageView> attachmentImageView;
    std::shared_ptr<ui::Label> attachFileLabel;
    std::shared_ptr<ui::StackView> audioRecordingContainer;
    std::shared_ptr<VLNavigationbarView> navigationView;
    std::shared_ptr<ui::ScrollView> scrollViewMain;
    std::shared_ptr<ui::LayoutConstraint> submitButtonBottomConstraint;
    bool isKeyboardOpen = false;
    base::Value detailDictionay = base::Value::object();
    base::Value feedbackSettings = base::Value::object();
    base::Value bugReportSettings = base::Value::object();
    base::Value featureSettings = base::Value::object();
    // Category rows {"name", "feedbacks"}, shared with the category field's pop-up list.
    const std::shared_ptr<MutableDictionaryList> listOfCategory;
    // The chosen category's sub-category rows {"name", "selected" (1 or 0)}; a row's index is its chip's tag.
    MutableDictionaryList arrayOfSubList;
    std::string stringOrgId;
    std::string stringProId;
    std::string stringVersion;
    std::shared_ptr<ui::View> activeField;
    // The window the form sits in, which holds the form.
    std::weak_ptr<ui::Window> mainWindow;
    // The agent manager that opened the form; it holds the form, so the form holds it weakly.
    std::weak_ptr<base::Object> delegate;
    // The preview tile of the attachment while one is shown; before that, an off-screen recording tile.
    std::shared_ptr<VLAttachmentView> recordingView;
    // The last picked document.
    std::optional<base::URL> fileUploadURL;

    // --- Construction and layout (FeedbackFormViewController.cpp)
    // Builds the whole form from `detailDictionay` at the form's current width; once per form.
    void setupUI();
    static std::shared_ptr<ui::Label> makeActionLabel(const std::string& text, const gfx::Color& color,
                                                      const gfx::Font& font);

    // --- Per-kind configuration (FeedbackFormSettings.cpp)
    // The opener's one call: kind into the view model, build, configure, keyboard observers, Done toolbar.
    void updateFeedbackForm();
    void configureFromSettings();
    void prefillEmail(bool displayEmail);
    // Shows the enabled attachment actions; enqueued by setupUI().
    void applyFeatureToggles();
    // Dims the actions while an attachment is held.
    void refreshAttachmentActions(bool enabled);
    void loadLogo(const std::string& urlString);
    // The settings of the form's kind.
    const base::Value& settingsForKind() const;

    // --- Categories (FeedbackFormCategories.cpp)
    void buildSubCategoryList(const base::Value& category);
    // The full-screen category chooser's choice; nothing when `ignored` or no category.
    void handleCategorySelection(const std::optional<ProductCategories>& category, bool ignored);
    void layoutSubCategoryChips();
    void subCategoryViewTapped(const ui::GestureRecognizer& recognizer);

    // --- Keyboard and dismissal (FeedbackFormKeyboard.cpp)
    void keyboardWillShow(const base::Value& userInfo);
    void keyboardWillHide();
    void addDoneButtonToolbar();
    void doneButtonTapped();
    void contentStackViewTapped();
    void handleTapGesture();
    void ratingValueChanged();
    // The e-mail field's room at the top while it is edited, and its removal.
    virtual void addTextView(int value);
    virtual void removeTextView();
    // Closes the form and shows the floating button again.
    void dismiss() override;
    // Closes the form from the category chooser's back button; the floating button is left as it is.
    void closeView();
    void textFieldDidBeginEditing(ui::TextField& textField) override;
    void textFieldDidEndEditing(ui::TextField& textField) override;
    bool textFieldShouldReturn(ui::TextField& textField) override;
    void textViewDidBeginEditing(ui::TextView& textView) override;
    void textViewDidEndEditing(ui::TextView& textView) override;
    void textViewDidChange(ui::TextView& textView) override;
    // Whether the form listens to the keyboard (from updateFeedbackForm() until it closes).
    bool isObservingKeyboard() const { return !keyboardObservers_.empty(); }

    // --- Attachments (FeedbackFormAttachments.cpp)
    void screenshotContainerTapped();
    void videoRecordingContainerTapped();
    void audioRecordingContainerTapped();
    void attachmentContainerTapped();
    // The view model's path handlers: the preview of what was attached.
    void showScreenshotPreview(const std::optional<std::string>& path);
    void showScreenRecordingPreview(const std::optional<std::string>& path);
    void showAudioRecordingPreview(const std::optional<std::string>& path);
    void showFilePreview(const std::optional<std::string>& path);
    // The placeholder tile's tap: the recording held, if any, in its tile and in a full-window player.
    void handleTap();
    // Clears the attachment (all four paths and the picked file's address) and removes its tile.
    void removeAttachmentPreview(const std::shared_ptr<VLAttachmentView>& tile);
    void handleRecordPermission(bool granted);
    // The upload sheet's two choices.
    void presentDocumentPicker();
    void presentImagePicker();
    void documentPicker(ui::DocumentPickerViewController& controller, const std::vector<base::URL>& urls) override;
    void imagePickerControllerDidFinishPicking(ui::ImagePickerController& picker,
                                               const ui::ImagePickerInfo& info) override;

    // --- Submission (FeedbackFormSubmission.cpp)
    void submitButtonTapped();
    // The first failed check's alert text, in the order the form checks; none when the report may go.
    std::optional<std::string> validationMessage() const;
    // The submit step's state on the console, before the checks.
    void logSubmitState() const;

private:
    // Phases of setupUI().
    void styleHeaderAndFields(const base::Value& branding, const base::Value& widgetLookAndFeel);
    void styleStars(const base::Value& branding);
    void styleActionsAndSubmit(const base::Value& branding);
    void assemble();
    std::shared_ptr<ui::StackView> makeContentStack();
    std::shared_ptr<ui::StackView> makeAttachmentSection();
    void wireTaps();
    // Arranges the stack inside these margins, wherever it scrolls to (never pushed out of the unsafe area).
    static void arrangeWithinMargins(ui::StackView& stack, const gfx::EdgeInsets& margins);
    void registerActions();
    // The four actions with their icon, label and enable flag, in row order.
    struct Action {
        std::shared_ptr<ui::StackView> container;
        std::shared_ptr<ui::View> icon;
        std::shared_ptr<ui::View> label;
        std::string_view enableKey;
    };
    std::vector<Action> actions() const;
    void applyToggle(const Action& action);
    // Settings step of configureFromSettings() by kind.
    void configureRequiredFields(const base::Value& settings);
    void configureMessageAndCategories(const base::Value& settings);
    // The off-screen recording tile the form starts with, answering taps with handleTap().
    void makePlaceholderPreview();
    // Inserts the attachment's tile at the top of the fields and dims the actions. An attachment with nothing to
    // show (its file gone, an address that is no file) is dropped with a console line: the report goes without it.
    void showPreview(AttachmentType type, const std::optional<std::string>& path);
    void presentOnWindow(const std::shared_ptr<ui::ViewController>& controller);
    void startObservingKeyboard();
    void stopObservingKeyboard();
    // Common end of dismiss() and closeView().
    void close();
    void setLogoWidth(double width);

    std::vector<std::shared_ptr<base::NotificationCenter::Token>> keyboardObservers_;
    // The field the last keyboard show scrolled to.
    std::weak_ptr<ui::View> revealedField_;
    bool closed_ = false;
};

}  // namespace velk
