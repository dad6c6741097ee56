/*
 * Keeps the single attachment a legacy form holds, shows its preview and restacks the fields
 * around it. A capture or picked file goes through attachCapture. It first clears the previous
 * attachment with dropAttachment, then sets one of four flag/path pairs. It builds a
 * VLAttachmentView tile in the preview area and restacks the fields with updateFeedbackFrame.
 * Screen recording and screenshot are handed to the agent manager: the form and the other agent
 * views are hidden, and the form is stored as legacyCaptureForm. Audio asks for permission and
 * then opens a dialog inside the form. awakeFromNib must record the action row's parts before
 * layoutAttachmentActions can place them.
 */
#include <velk/legacy/LegacyFormView.hpp>

#include <velk/agent/CustomButtonView.hpp>
#include <velk/agent/VelkAgentManager.hpp>
#include <velk/base/RunLoop.hpp>
#include <velk/capture/AudioPlayerView.hpp>
#include <velk/capture/AudioRecorderManager.hpp>
#include <velk/capture/PlayAudioView.hpp>
#include <velk/capture/PlayVideoView.hpp>
#include <velk/capture/VLAttachmentView.hpp>
#include <velk/legacy/FeatureFeedbackView.hpp>
#include <velk/legacy/FeedbackFormView.hpp>
#include <velk/legacy/ReportBugFormView.hpp>
#include <velk/media/Player.hpp>
#include <velk/media/PlayerViewController.hpp>
#include <velk/screens/AttachableFile.hpp>
#include <velk/screens/FeedbackView.hpp>
#include <velk/screens/FileAttachmentView.hpp>
#include <velk/screens/ViewSingleSelect.hpp>
#include <velk/screens/ViewTextArea.hpp>
#include <velk/screens/ViewTextField.hpp>
#include <velk/ui/Application.hpp>
#include <velk/ui/DocumentPickerViewController.hpp>
#include <velk/ui/ImageView.hpp>
#include <velk/ui/Autoresizing.hpp>
#include <velk/ui/ViewController.hpp>
#include <velk/ui/Window.hpp>
#include <velk/ui/layout/LayoutConstraint.hpp>

namespace velk {

// Restacks the inner box's fields from the top down, starting under the preview area when a tile
// is shown. Null entries are skipped, so a field that was never built or an outlet that is gone
// leaves no hole. For example, an area at 0 with height 100 puts the next field's top at 100 +
// kFieldGap.
void LegacyFormView::updateFeedbackFrame() {
    if (!viewInner) return;
    moveTop(*viewInner, innerTop());
    double y = 0;
    auto area = viewVideoPlayer.lock();
    // The area is only shown while a tile exists; dropAttachment hides it again.
    if (area && attachmentPreview) {
        moveTop(*area, 0);
        area->setHidden(false);
        y = area->frame().maxY() + kFieldGap;
    }
    std::vector<ui::View*> stack;
    // The email field is in the stack only when requireEmail was exactly 1, matching buildFields.
    if (requiredEmail == 1) stack.push_back(viewTextField.get());
    stack.push_back(viewSingleSelect.get());
    stack.push_back(subCategoryView.lock().get());
    stack.push_back(severityField());
    stack.push_back(viewTextArea.get());
    stack.push_back(viewAttachment.lock().get());
    for (ui::View* view : stack) {
        if (!view) continue;
        moveTop(*view, y);
        // After the category field the gap is the kind's subCategoryGap (15 for feature requests,
        // 0 for the other two), so the sub-category rows sit that far below it.
        y = view->frame().maxY() + (view == viewSingleSelect.get() ? kind_.subCategoryGap : kFieldGap);
    }
    // Grows the inner box, the main view and the scroll content to the new last field.
    sizeBoxes();
}

// The row's parts are taken off autoresizing, which moves them from their last frames: through a width of nothing
// or less, or after enough steps, those no longer give back the frames the file made.
void LegacyFormView::awakeFromNib() {
    ui::View::awakeFromNib();
    auto row = viewInnerAttachment.lock();
    if (!row) return;
    // This width, together with each part's frame, is the reference that layoutAttachmentActions
    // scales from.
    actionRowDesignedWidth_ = row->bounds().width();
    for (const auto& part : row->subviews()) {
        actionParts_.push_back({part, part->frame(), part->autoresizingMask()});
        // The mask is kept in actionParts_ and applied by hand, from the designed frame each time.
        part->setAutoresizingMask(ui::kAutoresizingNone);
    }
}

// Each part's frame is recomputed from its designed frame and mask, scaling from the designed
// width to the row's current size. The result therefore depends only on the current width, not on
// earlier resizes.
void LegacyFormView::layoutAttachmentActions() {
    auto row = viewInnerAttachment.lock();
    if (!row) return;
    // The row's current height stands in as the designed height, so only width changes move the
    // parts.
    const gfx::Size designed{actionRowDesignedWidth_, row->bounds().height()};
    for (const ActionPart& part : actionParts_) {
        if (auto view = part.view.lock())
            view->setFrame(ui::autoresizedFrame(part.designed, part.mask, designed, row->bounds().size));
    }
}

// Reached from the tile's delete closure; restacks the fields because the preview area is now
// hidden.
void LegacyFormView::deleteAttachments() {
    dropAttachment();
    updateFeedbackFrame();
}

// Clears all four kinds so heldKind gives none, and stops the tile's player before the tile leaves
// the view tree. It does not restack; its callers do.
void LegacyFormView::dropAttachment() {
    isVideoPlayer = false;
    videoUrlString.clear();
    isScreenshot = false;
    screenshotUrl.reset();
    isAudio = false;
    audioUrlString.clear();
    isAttachment = false;
    attachUrlString.clear();
    uploadedFileName.clear();
    if (attachmentPreview) {
        attachmentPreview->stopPlayer();
        attachmentPreview->removeFromSuperview();
        attachmentPreview.reset();
    }
    // Detaches the video from the player controller before the form's own references are dropped.
    playerViewController->setPlayer(nullptr);
    videoPlayer.reset();
    playerView.reset();
    player.reset();
    screenshotImage.reset();
    playAudioView.reset();
    fileAttachmentView.reset();
    if (auto area = viewVideoPlayer.lock()) area->setHidden(true);
}

// Only one attachment is held at a time, so a new one replaces the old. Recordings keep a file
// path. A picked file keeps its full URL string and its last path component as the uploaded name.
// With none nothing is held, and showAttachmentPreview returns early.
void LegacyFormView::attachCapture(AttachmentType type, const base::URL& url) {
    dropAttachment();
    switch (type) {
        case AttachmentType::screenRecording:
            isVideoPlayer = true;
            videoUrlString = url.path();
            break;
        case AttachmentType::screenshot:
            isScreenshot = true;
            screenshotUrl = url;
            break;
        case AttachmentType::audioRecording:
            isAudio = true;
            audioUrlString = url.path();
            break;
        case AttachmentType::attachmentFile:
            isAttachment = true;
            attachUrlString = url.absoluteString();
            uploadedFileName = url.lastPathComponent();
            break;
        case AttachmentType::none: break;
    }
    showAttachmentPreview();
    updateFeedbackFrame();
}

// The tile fills the preview area's width, and the area takes the tile's height.
void LegacyFormView::showAttachmentPreview() {
    auto area = viewVideoPlayer.lock();
    // The kind comes from the flags that attachCapture just set.
    const AttachmentType type = heldKind();
    if (!area || type == AttachmentType::none) return;
    std::optional<base::URL> url;
    switch (type) {
        // Recordings are stored as paths, so they are turned back into file URLs for the tile.
        case AttachmentType::screenRecording: url = base::URL::fileURL(videoUrlString); break;
        case AttachmentType::screenshot: url = screenshotUrl; break;
        case AttachmentType::audioRecording: url = base::URL::fileURL(audioUrlString); break;
        case AttachmentType::attachmentFile: url = base::URL::parse(attachUrlString); break;
        case AttachmentType::none: break;
    }
    auto tile = VLAttachmentView::create(type, std::move(url));
    const double width = area->frame().width();
    // The height comes from fitting the tile at the area's width, with a zero height target and
    // the width required.
    const double height = tile->systemLayoutSizeFitting({width, 0}, ui::kLayoutPriorityRequired).height;
    tile->setFrame({0, 0, width, height});
    tile->setAutoresizingMask(ui::kFlexibleWidth);
    area->addSubview(tile);
    setHeight(*area, height);
    // Weak, so the tile's closure does not keep the form alive.
    std::weak_ptr<LegacyFormView> weakSelf = std::static_pointer_cast<LegacyFormView>(shared_from_this());
    tile->deleteAttachment = [weakSelf] {
        if (auto self = weakSelf.lock()) self->deleteAttachments();
    };
    attachmentPreview = tile;
    // Copies handles to the tile's player or image so pausePreview and dropAttachment can reach
    // them.
    keepPreviewParts(*tile);
}

namespace {

// Searches direct subviews only, in subview order; returns null when none has type T.
template <class T>
std::shared_ptr<T> firstSubviewOf(const ui::View& view) {
    for (const auto& subview : view.subviews()) {
        if (auto found = std::dynamic_pointer_cast<T>(subview)) return found;
    }
    return nullptr;
}

}  // namespace

// For video, the tile's player is also given to playerViewController, and dropAttachment clears it
// again.
void LegacyFormView::keepPreviewParts(const VLAttachmentView& tile) {
    switch (tile.type) {
        case AttachmentType::screenRecording:
            playerView = tile.playVideoView;
            videoPlayer = tile.playVideoView ? tile.playVideoView->player : nullptr;
            playerViewController->setPlayer(videoPlayer);
            break;
        case AttachmentType::screenshot: screenshotImage = firstSubviewOf<ui::ImageView>(tile); break;
        case AttachmentType::audioRecording:
            playAudioView = tile.playAudioView;
            player = playAudioView ? playAudioView->player : nullptr;
            break;
        case AttachmentType::attachmentFile: fileAttachmentView = firstSubviewOf<FileAttachmentView>(tile); break;
        case AttachmentType::none: break;
    }
}

// Through the tile, which pauses `videoPlayer` or `player` and shows its controls paused.
void LegacyFormView::pausePreview() {
    if (attachmentPreview) attachmentPreview->pausePlayer();
}

// Checked in this order. A screenshot counts only when its URL is set as well. attachCapture
// clears the old flags first, so at most one flag is set when this is reached from there.
AttachmentType LegacyFormView::heldKind() const {
    if (isVideoPlayer) return AttachmentType::screenRecording;
    if (isScreenshot && screenshotUrl) return AttachmentType::screenshot;
    if (isAudio) return AttachmentType::audioRecording;
    if (isAttachment) return AttachmentType::attachmentFile;
    return AttachmentType::none;
}

// Null when the delegate is gone or is not a VelkAgentManager; every caller then does nothing.
std::shared_ptr<VelkAgentManager> LegacyFormView::agentManager() const {
    return std::dynamic_pointer_cast<VelkAgentManager>(delegate.lock());
}

// Prefers mainWindow and falls back to the view's own window.
std::shared_ptr<ui::Window> LegacyFormView::alertWindow() const {
    auto shown = mainWindow.lock();
    return shown ? shown : window();
}

// The kind is compared by address with the shared constants. Anything that is neither a feature
// request nor feedback gets the bug report view.
std::shared_ptr<ui::View> LegacyFormView::kindViewIn(const VelkAgentManager& manager) const {
    if (&kind_ == &LegacyFormKind::featureRequest) return manager.featureFeedbackView;
    if (&kind_ == &LegacyFormKind::feedback) return manager.feedbackFormView;
    return manager.reportBugFormView;
}

void LegacyFormView::startScreenRecording() {
    auto self = std::static_pointer_cast<LegacyFormView>(shared_from_this());
    // Runs later on the main run loop; the strong capture keeps the form alive until then.
    base::RunLoop::main().async([self] { self->handOverToAgentManager(&VelkAgentManager::startScreenRecording); });
}

void LegacyFormView::screenCapture() {
    auto self = std::static_pointer_cast<LegacyFormView>(shared_from_this());
    base::RunLoop::main().async([self] { self->handOverToAgentManager(&VelkAgentManager::showTakeScreenshotView); });
}

// Without a manager nothing is hidden and no capture starts.
void LegacyFormView::handOverToAgentManager(void (VelkAgentManager::*capture)()) {
    auto manager = agentManager();
    if (!manager) return;
    auto self = std::static_pointer_cast<LegacyFormView>(shared_from_this());
    // The form itself too: the manager's field for its kind is often not this form, or not set at all.
    for (const std::shared_ptr<ui::View>& view : {std::shared_ptr<ui::View>(self), kindViewIn(*manager),
                                                  std::shared_ptr<ui::View>(manager->feedbackView),
                                                  std::shared_ptr<ui::View>(manager->customButtonView)}) {
        if (view) view->setHidden(true);
    }
    // Set before the capture starts, so the manager knows which form the capture belongs to.
    manager->legacyCaptureForm = self;
    ((*manager).*capture)();
}

void LegacyFormView::audioRecording() {
    // Closes the keyboard before the permission prompt or the dialog appears.
    endEditing(true);
    std::weak_ptr<LegacyFormView> weakSelf = std::static_pointer_cast<LegacyFormView>(shared_from_this());
    // The callback holds the form weakly. If permission is refused, the denied alert shows on
    // alertWindow.
    AudioRecorderManager::shared().requestRecordPermission([weakSelf](bool granted) {
        auto self = weakSelf.lock();
        if (!self) return;
        if (granted) {
            self->openAudioDialog();
        } else {
            AudioRecorderManager::shared().showDeniedAlert(self->alertWindow());
        }
    });
}

// The dialog lies in the form with the window's size; without a window it takes the form's.
void LegacyFormView::openAudioDialog() {
    auto self = std::static_pointer_cast<LegacyFormView>(shared_from_this());
    // Stored so the manager can tell which form the recording belongs to.
    if (auto manager = agentManager()) manager->legacyCaptureForm = self;
    auto dialog = ui::View::loadFromNib<AudioPlayerView>();
    const auto hostWindow = mainWindow.lock();
    const gfx::Size size = hostWindow ? hostWindow->frame().size : bounds().size;
    dialog->setFrame({0, 0, size.width, size.height});
    addSubview(dialog);
    // The dialog gets the form's configuration and theme to draw itself.
    dialog->detailDictionay = detailDictionay;
    dialog->isDark = isDark;
    dialog->bgColor = bgColor;
    dialog->delegate = self;
    dialog->updateAudioView();
}

// With a file, the manager gets the first chance to attach it. The form attaches it itself when
// there is no manager or the manager returns false. With no file, a manager is asked to
// restoreLegacyCaptureForm.
void LegacyFormView::audioRecordingFinished(const std::optional<base::URL>& file) {
    auto manager = agentManager();
    if (file) {
        if (!manager || !manager->attachCaptureToLegacyForm(AttachmentType::audioRecording, *file))
            attachCapture(AttachmentType::audioRecording, *file);
    } else if (manager) {
        manager->restoreLegacyCaptureForm();
    }
}

// Presents from the root controller of the first key window found; with no key window or root
// controller, nothing opens.
void LegacyFormView::attachmentClcik() {
    std::shared_ptr<ui::Window> key;
    for (const auto& window : ui::Application::shared().windows()) {
        if (window->isKeyWindow()) {
            key = window;
            break;
        }
    }
    auto root = key ? key->rootViewController() : nullptr;
    if (!root) return;
    // Import mode, limited to attachmentDocumentTypes.
    auto picker = std::make_shared<ui::DocumentPickerViewController>(attachmentDocumentTypes(),
                                                                     ui::DocumentPickerViewController::Mode::import);
    picker->delegate = std::static_pointer_cast<LegacyFormView>(shared_from_this());
    root->present(picker, true);
}

// Only the first picked URL is considered.
void LegacyFormView::documentPicker(ui::DocumentPickerViewController&, const std::vector<base::URL>& urls) {
    // A file that cannot go with the report is refused here; the attachment held stays.
    if (!urls.empty() && AttachableFile::admit(urls.front(), detailDictionay, alertWindow())) {
        attachCapture(AttachmentType::attachmentFile, urls.front());
    }
}

// Cancelling leaves the held attachment as it was.
void LegacyFormView::documentPickerWasCancelled(ui::DocumentPickerViewController&) {}

}  // namespace velk
