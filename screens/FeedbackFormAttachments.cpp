#include <velk/screens/FeedbackFormViewController.hpp>

namespace velk {

// The four attachment actions of the row. Each starts its capture or picker here; the form holds one
// attachment at a time, so an action does nothing while the view model holds a path.
void FeedbackFormViewController::screenshotContainerTapped() {}

void FeedbackFormViewController::videoRecordingContainerTapped() {}

void FeedbackFormViewController::audioRecordingContainerTapped() {}

void FeedbackFormViewController::attachmentContainerTapped() {}

// The view model's path handlers. The preview tile of what was attached goes here; meanwhile the actions
// are dimmed while an attachment is held and come back when it is cleared.
void FeedbackFormViewController::showScreenshotPreview(const std::optional<std::string>&) {
    refreshAttachmentActions(!viewModel.hasAttachment());
}

void FeedbackFormViewController::showScreenRecordingPreview(const std::optional<std::string>&) {
    refreshAttachmentActions(!viewModel.hasAttachment());
}

void FeedbackFormViewController::showAudioRecordingPreview(const std::optional<std::string>&) {
    refreshAttachmentActions(!viewModel.hasAttachment());
}

void FeedbackFormViewController::showFilePreview(const std::optional<std::string>&) {
    refreshAttachmentActions(!viewModel.hasAttachment());
}

}  // namespace velk
