/*
 * Handles the form's four attachment actions and the preview tile that shows what was attached.
 * Screenshot and screen recording hide the agent's own views and hand control to the
 * VelkAgentManager. Audio asks for microphone permission, then lays an AudioPlayerView over the
 * form. Files come from the document picker or the photo library, reached through an action sheet.
 * The results come back through the picker delegate methods or the show…Preview entry points,
 * which all lead into showPreview; it replaces any earlier tile held in recordingView and dims the
 * actions while a tile stands, and removing the tile clears the attachment and brings the actions
 * back.
 */
#include <velk/screens/FeedbackFormViewController.hpp>

#include <velk/agent/AppManager.hpp>
#include <velk/agent/ColorHex.hpp>
#include <velk/agent/ConfigurationDocument.hpp>
#include <velk/agent/CustomButtonView.hpp>
#include <velk/agent/VelkAgentManager.hpp>
#include <velk/base/Console.hpp>
#include <velk/capture/AudioPlayerView.hpp>
#include <velk/capture/AudioRecorderManager.hpp>
#include <velk/capture/VLAttachmentView.hpp>
#include <velk/media/Player.hpp>
#include <velk/media/PlayerViewController.hpp>
#include <velk/screens/AttachableFile.hpp>
#include <velk/screens/FeedbackView.hpp>
#include <velk/ui/AlertAction.hpp>
#include <velk/ui/AlertController.hpp>
#include <velk/ui/DocumentPickerViewController.hpp>
#include <velk/ui/ImagePickerController.hpp>
#include <velk/ui/TapGestureRecognizer.hpp>
#include <velk/ui/UniformType.hpp>
#include <velk/ui/ViewController.hpp>
#include <velk/media/PhotoLibrary.hpp>
#include <velk/ui/Window.hpp>
#include <velk/ui/layout/LayoutHelper.hpp>

namespace velk {
namespace {

// Hides the agent's views for a capture of the host's screen: the chooser (a form opened from it goes with it),
// else the form, and the floating button.
void hideAgentViews(VelkAgentManager& manager) {
    if (manager.feedbackView) {
        manager.feedbackView->setHidden(true);
    } else if (manager.feedbackFormViewController) {
        manager.feedbackFormViewController->setHidden(true);
    }
    // The floating button is hidden whichever branch ran above, and also when neither view exists.
    if (manager.customButtonView) {
        manager.customButtonView->setHidden(true);
    }
}

// Names the attachment kind in showPreview's console message; none, and any value the switch does
// not return for, give "attachment".
std::string_view attachmentNoun(AttachmentType type) {
    switch (type) {
        case AttachmentType::screenRecording: return "screen recording";
        case AttachmentType::screenshot: return "screenshot";
        case AttachmentType::audioRecording: return "audio recording";
        case AttachmentType::attachmentFile: return "file";
        case AttachmentType::none: break;
    }
    return "attachment";
}

}  // namespace

// Each action does nothing while the form holds an attachment: one attachment per report.
void FeedbackFormViewController::screenshotContainerTapped() {
    // The delegate is held weakly and may be of any type; only a VelkAgentManager can take the
    // screenshot, so any other delegate, or one already gone, makes the tap do nothing.
    auto manager = std::dynamic_pointer_cast<VelkAgentManager>(delegate.lock());
    if (viewModel.hasAttachment() || !manager) {
        return;
    }
    // Editing ends first, dropping the keyboard before the agent's views hide and the capture
    // starts.
    endEditing(true);
    hideAgentViews(*manager);
    manager->showTakeScreenshotView();
}

// This platform can record the screen, so the action records it, the agent's views out of the picture.
void FeedbackFormViewController::videoRecordingContainerTapped() {
    auto manager = std::dynamic_pointer_cast<VelkAgentManager>(delegate.lock());
    if (viewModel.hasAttachment() || !manager) {
        return;
    }
    endEditing(true);
    hideAgentViews(*manager);
    manager->startScreenRecording();
}

// Unlike the two capture actions, this one needs no manager: the shared recorder asks for
// permission and answers in a callback.
void FeedbackFormViewController::audioRecordingContainerTapped() {
    if (viewModel.hasAttachment()) {
        return;
    }
    endEditing(true);
    // The callback holds the form weakly, so a form closed while the permission prompt is up gets
    // no answer and is not kept alive by it.
    auto weak = std::weak_ptr<FeedbackFormViewController>(
        std::static_pointer_cast<FeedbackFormViewController>(shared_from_this()));
    AudioRecorderManager::shared().requestRecordPermission([weak](bool granted) {
        if (auto self = weak.lock()) {
            self->handleRecordPermission(granted);
        }
    });
}

// Runs with the permission answer: a denial shows the recorder's alert on the host window, and a
// grant lays the recorder dialog over the whole form.
void FeedbackFormViewController::handleRecordPermission(bool granted) {
    if (!granted) {
        AudioRecorderManager::shared().showDeniedAlert(mainWindow.lock());
        return;
    }
    base::console().print("Microphone access granted");
    auto dialog = ui::View::loadFromNib<AudioPlayerView>();
    dialog->detailDictionay = detailDictionay;
    // The dialog's background comes from the look-and-feel section's bgColor text, read with an
    // empty default.
    const base::Value lookAndFeel = base::dictOr(detailDictionay, ConfigurationDocument::kWidgetLookAndFeel);
    dialog->bgColor = colorFromHex(base::textOr(lookAndFeel, "bgColor", ""));
    addSubview(dialog);
    ui::LayoutHelper::pinEdgesToSuperview(*dialog);
    dialog->updateAudioView();
    dialog->delegate = shared_from_this();
}

// Offers two sources in an action sheet, the document picker and the photo library; the Cancel
// action carries no handler.
void FeedbackFormViewController::attachmentContainerTapped() {
    if (viewModel.hasAttachment()) {
        return;
    }
    endEditing(true);
    auto sheet = std::make_shared<ui::AlertController>(std::nullopt, "Upload Documents",
                                                       ui::AlertController::Style::actionSheet);
    // The sheet's actions hold the form weakly, so a form closed while the sheet is up ignores a
    // late choice.
    auto weak = std::weak_ptr<FeedbackFormViewController>(
        std::static_pointer_cast<FeedbackFormViewController>(shared_from_this()));
    sheet->addAction(std::make_shared<ui::AlertAction>("Choose From Files", ui::AlertAction::Style::defaultStyle,
                                                       [weak](ui::AlertAction&) {
                                                           if (auto self = weak.lock()) self->presentDocumentPicker();
                                                       }));
    sheet->addAction(std::make_shared<ui::AlertAction>("Choose From Library", ui::AlertAction::Style::defaultStyle,
                                                       [weak](ui::AlertAction&) {
                                                           if (auto self = weak.lock()) self->presentImagePicker();
                                                       }));
    sheet->addAction(std::make_shared<ui::AlertAction>("Cancel", ui::AlertAction::Style::cancel));
    presentOnWindow(sheet);
}

// Opens the document picker for the types attachmentDocumentTypes gives; the chosen file returns
// through documentPicker below, as the form is the picker's delegate.
void FeedbackFormViewController::presentDocumentPicker() {
    auto picker = std::make_shared<ui::DocumentPickerViewController>(attachmentDocumentTypes(),
                                                                     ui::DocumentPickerViewController::Mode::open);
    picker->delegate = std::static_pointer_cast<FeedbackFormViewController>(shared_from_this());
    presentOnWindow(picker);
}

// The library's permission first: an undetermined one is asked, a denied one says where to change it.
void FeedbackFormViewController::presentImagePicker() {
    auto weak = std::weak_ptr<FeedbackFormViewController>(
        std::static_pointer_cast<FeedbackFormViewController>(shared_from_this()));
    // The answer may arrive after the form has closed; the weak pointer then ends the callback
    // without touching the form.
    media::PhotoLibrary::shared().requestAuthorization([weak](bool granted) {
        auto self = weak.lock();
        if (!self) {
            return;
        }
        if (!granted) {
            base::console().print("Photo library access denied");
            AppManager::shared().showPermissionAlert(std::string(kPhotoLibraryDeniedMessage), self->mainWindow.lock());
            return;
        }
        auto picker = std::make_shared<ui::ImagePickerController>();
        // Both pictures and movies can be picked; imagePickerControllerDidFinishPicking takes
        // whichever address the picker gives back.
        picker->mediaTypes = {ui::UniformType::kImage, ui::UniformType::kMovie};
        picker->delegate = self;
        self->presentOnWindow(picker);
    });
}

// Presents on the host window's root controller; with no window or no root controller, nothing is
// shown and the caller is not told.
void FeedbackFormViewController::presentOnWindow(const std::shared_ptr<ui::ViewController>& controller) {
    auto hostWindow = mainWindow.lock();
    if (auto root = hostWindow ? hostWindow->rootViewController() : nullptr) {
        root->present(controller, true);
    }
}

// Only the first chosen URL is used, and an empty list is logged and ignored.
// AttachableFile::admit is given the settings and the window and decides whether the file may be
// attached; a refused file leaves the form unchanged.
void FeedbackFormViewController::documentPicker(ui::DocumentPickerViewController&,
                                                const std::vector<base::URL>& urls) {
    if (urls.empty()) {
        base::console().error("failed----------");
        return;
    }
    const base::URL& url = urls.front();
    if (!AttachableFile::admit(url, detailDictionay, mainWindow.lock())) {
        return;
    }
    base::console().print(url.absoluteString());
    // Kept as a URL in two places and as text through setFileAttachmentPath; the image picker path
    // below sets only the text.
    fileUploadURL = url;
    viewModel.fileAttachmentPathURL = url;
    viewModel.setFileAttachmentPath(url.absoluteString());
}

// A movie's address wins over a picture's: the report carries one file.
void FeedbackFormViewController::imagePickerControllerDidFinishPicking(ui::ImagePickerController&,
                                                                       const ui::ImagePickerInfo& info) {
    // When both addresses are set, mediaURL is used; with neither, nothing is attached and the
    // form stays as it was.
    const auto& picked = info.mediaURL ? info.mediaURL : info.imageURL;
    if (picked && AttachableFile::admit(*picked, detailDictionay, mainWindow.lock())) {
        viewModel.setFileAttachmentPath(picked->absoluteString());
    }
}

// Entry points for each attachment kind; each one only tags the path with its type and passes it
// to showPreview.
void FeedbackFormViewController::showScreenshotPreview(const std::optional<std::string>& path) {
    showPreview(AttachmentType::screenshot, path);
}

void FeedbackFormViewController::showScreenRecordingPreview(const std::optional<std::string>& path) {
    showPreview(AttachmentType::screenRecording, path);
}

void FeedbackFormViewController::showAudioRecordingPreview(const std::optional<std::string>& path) {
    showPreview(AttachmentType::audioRecording, path);
}

void FeedbackFormViewController::showFilePreview(const std::optional<std::string>& path) {
    showPreview(AttachmentType::attachmentFile, path);
}

// The screenshot and the picked file are file addresses; the recordings are plain paths.
void FeedbackFormViewController::showPreview(AttachmentType type, const std::optional<std::string>& path) {
    // A missing path leaves the current tile and attachment as they are.
    if (!path) {
        return;
    }
    // Example: a screen recording at /tmp/r.mov becomes a file URL built from the path, while a
    // screenshot's text must already parse as a URL; if it does not, url stays empty and the tile
    // is created without one.
    const bool isPlainPath = type == AttachmentType::screenRecording || type == AttachmentType::audioRecording;
    std::optional<base::URL> url = isPlainPath ? std::optional<base::URL>(base::URL::fileURL(*path))
                                               : base::URL::parse(*path);
    if (recordingView) {
        // A tile left by an earlier attachment goes before the new one shows.
        recordingView->stopPlayer();
        recordingView->removeFromSuperview();
    }
    auto tile = VLAttachmentView::create(type, url);
    if (!tile->hasPreview()) {
        // Nothing to show is nothing to send: the form stays as it was without an attachment.
        const std::string reason = url && url->isFileURL() ? "its file " + url->path() + " is missing"
                                                           : "\"" + *path + "\" is no file address";
        // Example reasons: a file URL whose file is gone reports its path, and any other text is
        // quoted as it was given.
        base::console().error("The " + std::string(attachmentNoun(type)) + " cannot be attached: " + reason +
                              "; the report goes without it");
        // The old tile already left the screen above; the pointer is dropped too, so the next call
        // finds no tile to remove.
        recordingView.reset();
        viewModel.clearAttachments();
        // The actions come back because the form now holds no attachment.
        refreshAttachmentActions(true);
        return;
    }
    recordingView = tile;
    // Index 0 puts the tile at the top of the fields stack, above the other fields.
    fieldsStackView->insertArrangedSubview(tile, 0);
    refreshAttachmentActions(false);
    std::weak_ptr<VLAttachmentView> weakTile = tile;
    // The tile's delete handler holds the tile weakly, so the closure stored in the tile does not
    // keep the tile itself alive.
    tile->deleteAttachment = [this, weakTile] { removeAttachmentPreview(weakTile.lock()); };
}

// Kept off screen until a recording is there to play; the form's attachment actions make the tiles shown.
void FeedbackFormViewController::makePlaceholderPreview() {
    // The tile gets a file URL when the view model already has a recording path, and none
    // otherwise; no view takes the tile in here.
    const std::optional<std::string>& path = viewModel.screenRecordingPath();
    recordingView = VLAttachmentView::create(AttachmentType::screenRecording,
                                             path ? std::optional(base::URL::fileURL(*path)) : std::nullopt);
    // A tap on the tile goes to handleTap, which is where the tile first joins the fields stack.
    recordingView->addGestureRecognizer(std::make_shared<ui::TapGestureRecognizer>(shared_from_this(), "handleTap:"));
}

// Shows the recording's tile and plays the recording full-window; nothing without a recording.
void FeedbackFormViewController::handleTap() {
    const std::optional<std::string>& path = viewModel.screenRecordingPath();
    if (!path || !recordingView) {
        return;
    }
    // Index 0 puts the tile at the top of the fields stack; its delete handler is set here, since
    // the placeholder was made without one.
    fieldsStackView->insertArrangedSubview(recordingView, 0);
    std::weak_ptr<VLAttachmentView> weakTile = recordingView;
    // The actions come back with the tile's removal: the form holds nothing then.
    recordingView->deleteAttachment = [this, weakTile] { removeAttachmentPreview(weakTile.lock()); };
    // The tile stays in the stack even when there is no root controller to present the player on.
    auto hostWindow = mainWindow.lock();
    auto root = hostWindow ? hostWindow->rootViewController() : nullptr;
    if (!root) {
        return;
    }
    auto player = media::Player::withURL(base::URL::fileURL(*path));
    auto controller = std::make_shared<media::PlayerViewController>();
    controller->setPlayer(player);
    // Playback starts in the completion, once the player controller is on screen; the closure
    // keeps the player alive until then.
    root->present(controller, true, [player] { player->play(); });
}

// Clears the attachment first, then takes the tile off screen. recordingView is dropped only when
// it is this tile, so an older tile's handler cannot drop a newer one; a null tile, from a handler
// whose tile is gone, still clears the attachment and brings the actions back.
void FeedbackFormViewController::removeAttachmentPreview(const std::shared_ptr<VLAttachmentView>& tile) {
    viewModel.clearAttachments();
    if (tile) {
        tile->removeFromSuperview();
    }
    if (recordingView == tile) {
        recordingView.reset();
    }
    refreshAttachmentActions(true);
}

}  // namespace velk
