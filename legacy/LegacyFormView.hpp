#pragma once
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <velk/agent/ProductIdentifiers.hpp>
#include <velk/base/URL.hpp>
#include <velk/base/Value.hpp>
#include <velk/capture/AttachmentType.hpp>
#include <velk/gfx/Color.hpp>
#include <velk/gfx/Geometry.hpp>
#include <velk/legacy/LegacyFormKind.hpp>
#include <velk/screens/MutableDictionary.hpp>
#include <velk/ui/DocumentPickerDelegate.hpp>
#include <velk/ui/View.hpp>

namespace velk::media {
class Player;
class PlayerViewController;
}  // namespace velk::media

namespace velk::ui {
class Button;
class ImageView;
class Label;
class ScrollView;
class Window;
}  // namespace velk::ui

namespace velk {

class FileAttachmentView;
class PlayAudioView;
class VLAttachmentView;
class VelkAgentManager;
class ViewSingleSelect;
class ViewTextArea;
class ViewTextField;

// The three older single-kind report forms (FeatureFeedbackView, FeedbackFormView, ReportBugFormView) share
// this class; their differences sit in one LegacyFormKind each. The creator sets the window, delegate,
// colours, configuration and identifiers, then calls updateFeedbackForm() once. The field widgets write
// `userEmail` and `stringComment`. Each concern has its own file:
//   LegacyFormView.cpp         construction, outlets and actions
//   LegacyFormSetup.cpp        set-up from the kind's settings
//   LegacyFormSubCategory.cpp  sub-category rows
//   LegacyFormAttachments.cpp  the attachment preview, the layout under it and the capture hand-over
//   LegacyFormSubmission.cpp   validation and the report record
class LegacyFormView : public ui::View, public ProductIdentifiers, public ui::DocumentPickerDelegate {
public:
    // The name for the record's "platformName".
    static constexpr std::string_view kPlatformName = "Marnolexis";
    static constexpr double kSubCategoryRowHeight = 36;
    // The gap between the stacked sections.
    static constexpr double kFieldGap = 15;

    explicit LegacyFormView(const LegacyFormKind& kind);

    const LegacyFormKind& kind() const { return kind_; }

    std::weak_ptr<ui::Window> mainWindow;
    // The report's receiver; only an agent manager receives it.
    std::weak_ptr<base::Object> delegate;
    std::optional<gfx::Color> bgColor;
    bool isDark = false;
    base::Value detailDictionay = base::Value::object();
    std::string categoryString;
    // No operation of the form reads or fills it; a host may keep the user's sub-category choice here.
    MutableDictionaryList selectedSubCategory;
    std::string stringComment;
    bool isVideoPlayer = false;
    std::string videoUrlString;
    bool isScreenshot = false;
    std::optional<base::URL> screenshotUrl;
    bool isAudio = false;
    std::string audioUrlString;
    bool isAttachment = false;
    std::string attachUrlString;
    std::string uploadedFileName;
    std::string userEmail;
    int requiredEmail = 0;
    int requiredCategory = 0;
    int requiredComment = 0;
    // Handed to the category field as the same list.
    std::shared_ptr<MutableDictionaryList> listOfCategory = std::make_shared<MutableDictionaryList>();
    MutableDictionaryList arrayOfSubList;
    bool isHideFeedback = false;

    std::shared_ptr<ViewTextField> viewTextField;
    std::shared_ptr<ViewSingleSelect> viewSingleSelect;
    std::shared_ptr<ViewTextArea> viewTextArea;
    // The preview of the attachment held, by kind; each lies in `attachmentPreview`.
    std::shared_ptr<ui::ImageView> screenshotImage;
    std::shared_ptr<PlayAudioView> playAudioView;
    std::shared_ptr<FileAttachmentView> fileAttachmentView;
    // The tile in the preview area `viewVideoPlayer` that holds the preview with its delete control, as the
    // report form shows its attachment.
    std::shared_ptr<VLAttachmentView> attachmentPreview;

    std::weak_ptr<ui::View> viewHeader;
    std::weak_ptr<ui::ScrollView> scrollViewMain;
    std::weak_ptr<ui::Label> labelTitle;
    std::weak_ptr<ui::View> viewAttachment;
    std::weak_ptr<ui::View> viewInnerAttachment;
    std::weak_ptr<ui::View> subCategoryView;
    std::weak_ptr<ui::View> viewVideoPlayer;
    std::weak_ptr<ui::View> viewDelete;
    std::weak_ptr<ui::Label> labelAttachment;
    std::shared_ptr<ui::View> viewMain;
    std::shared_ptr<ui::View> viewInner;
    std::shared_ptr<ui::View> viewSubmit;
    // The recording preview: its player, the view that plays it in place in the tile, and a player controller
    // holding the same player (it is not presented: the preview plays where it is).
    std::shared_ptr<media::Player> videoPlayer;
    std::shared_ptr<ui::View> playerView;
    std::shared_ptr<media::PlayerViewController> playerViewController;
    // The audio preview's player.
    std::shared_ptr<media::Player> player;

    // Stops the preview's playing and removes the form from its superview; every field stays.
    void closeView();
    void dismissKeyboard();
    // Reads the kind's settings and builds the form's fields; once, before the form is shown.
    void updateFeedbackForm();
    // The chosen category row: its "feedbacks" names become the sub-category rows, none selected.
    void updateSubCategory(const MutableDictionary& dictionaryDetails);
    // A sub-category row's tap: its tag is the row's index.
    void selectFeedbackCategory(const std::shared_ptr<base::Object>& sender);
    // Places the attachment's preview and the sections below it, and sizes the boxes and the scroll content.
    void updateFeedbackFrame();
    // Drops the attachment held and its preview.
    void deleteAttachments();
    // The attachment actions. A held attachment stays until a new one arrives: a cancelled capture or pick keeps it.
    // Screen recording and screenshot are the agent manager's, which hands the file back to this form.
    void startScreenRecording();
    void screenCapture();
    // Opens the audio-recording dialog over the form once the microphone may be used.
    void audioRecording();
    // Presents the document picker on the key window's root controller.
    void attachmentClcik();
    void documentPicker(ui::DocumentPickerViewController& controller, const std::vector<base::URL>& urls) override;
    void documentPickerWasCancelled(ui::DocumentPickerViewController& controller) override;
    // A captured or picked file replaces the attachment held; its preview is built and the form laid out again.
    void attachCapture(AttachmentType type, const base::URL& url);
    // The audio dialog's end: its file, or none when it was closed.
    void audioRecordingFinished(const std::optional<base::URL>& file);
    // The manager's field for this form's kind (featureFeedbackView, feedbackFormView or reportBugFormView).
    std::shared_ptr<ui::View> kindViewIn(const VelkAgentManager& manager) const;
    // Validates and hands the report to the agent manager.
    void submitFeedbackClick();

    // The record the form would send now, without validation (the quick path's layout when it applies).
    base::Value reportRecord() const;

    void awakeFromNib() override;
    void layoutSubviews() override;

protected:
    // Every field back to its value as made, for the runtime's initializers: the made field views and the preview
    // leave the form; the interface file's outlets stay, as they are set after initialization.
    virtual void initializeFields();

    // Each kind names these after itself (its settings entry, its category, the rated form's rating).
    base::Value settings_ = base::Value::object();
    std::string category_;
    int ratingLimit_ = 0;
    std::string selectedStarRating_;
    // The label under the title: "labelMessage", or the rating heading of the rated form.
    std::weak_ptr<ui::Label> labelUnderTitle_;

    // A category field as the form makes its single-choice fields, at y in the detailed section.
    std::shared_ptr<ViewSingleSelect> makeSingleSelect(double y);
    // The bug form's severity field, made and stacked after the category field.
    virtual void addSeverityField(double& y);
    virtual ui::View* severityField() const { return nullptr; }
    // The bottom edge the detailed section starts below.
    virtual double innerTop() const;

private:
    // An attachment action's part (icon, title or button) as the interface file places it.
    struct ActionPart {
        std::weak_ptr<ui::View> view;
        gfx::Rect designed;
        unsigned mask;
    };

    // Frame changes that keep the rest of the frame.
    static void moveTop(ui::View& view, double top);
    static void setHeight(ui::View& view, double height);
    // A text by key, from the server's table or the module's strings as the kind asks.
    std::string text(std::string_view key) const;
    void styleBoxes();
    void readSettings();
    void buildFields();
    std::string commentTitle() const;
    void updateSubCategoryView();
    // The boxes' heights and the scroll content, from the attachment box down.
    void sizeBoxes();
    // The first failing check's message; none when the form may be sent.
    std::optional<std::string> validationMessage() const;
    int starRating() const;
    bool takesQuickPath() const;
    std::vector<std::string> selectedSubCategories() const;
    // The kind of the attachment held: the first flag set, in the order recording, screenshot, audio, file.
    AttachmentType heldKind() const;
    // The held attachment's media type and path ("none" and "" without one).
    std::pair<std::string, std::string> heldAttachment() const;
    // The report's receiver, when it is the agent manager.
    std::shared_ptr<VelkAgentManager> agentManager() const;
    // Where the form's alerts show: its window as set, else the one it is in.
    std::shared_ptr<ui::Window> alertWindow() const;
    // Hides the agent's views for a capture of the host's screen and runs it on the manager, which remembers
    // this form for the file.
    void handOverToAgentManager(void (VelkAgentManager::*capture)());
    void openAudioDialog();
    // Clears every attachment field and removes the preview, leaving the layout as it is.
    void dropAttachment();
    // Pauses the recording or audio preview.
    void pausePreview();
    void registerActions();
    void showAttachmentPreview();
    // Places the attachment actions for the row's width as the file's masks would from its designed width.
    void layoutAttachmentActions();
    // Keeps the tile's preview parts in the form's fields of their kind.
    void keepPreviewParts(const VLAttachmentView& tile);
    void submitToAgentManager(base::Value record, const std::string& mediaType, const std::string& filePath);

    const LegacyFormKind& kind_;
    // The action row's parts and width as designed: placed from these at every width, never from the last
    // frames, so that a row once squeezed to nothing or past it opens out again as it was made.
    std::vector<ActionPart> actionParts_;
    double actionRowDesignedWidth_ = 0;
};

}  // namespace velk
