/*
 * Stores the form's requirement flags and attachment paths, calls each one's handler after every
 * write, and checks e-mail text against a fixed pattern.
 */
#include <velk/screens/FeedFormViewModel.hpp>

#include <utility>

#include <velk/base/Regex.hpp>

namespace velk {

// The field is written before the handler runs, so a handler that reads the getter sees the new
// value. The handler runs on every set, even when the value is unchanged, and an empty handler is
// skipped.
void FeedFormViewModel::store(bool& field, bool value, const FlagHandler& handler) {
    field = value;
    if (handler) {
        handler(value);
    }
}

void FeedFormViewModel::store(std::optional<std::string>& field, std::optional<std::string> value,
                              const PathHandler& handler) {
    field = std::move(value);
    if (handler) {
        // The handler gets its own copy: it may set the path again.
        const std::optional<std::string> stored = field;
        handler(stored);
    }
}

void FeedFormViewModel::setEmailRequired(bool required) { store(isEmailRequired_, required, emailUpdateHandler); }

void FeedFormViewModel::setCategoryRequired(bool required) {
    store(isCategoryRequired_, required, categoryUpdateHandler);
}

void FeedFormViewModel::setCommentRequired(bool required) {
    store(isCommentRequired_, required, commentUpdateHandler);
}

void FeedFormViewModel::setScreenRecordingPath(std::optional<std::string> path) {
    store(screenRecordingPath_, std::move(path), screenRecordingPathDidChange);
}

void FeedFormViewModel::setScreenShotPath(std::optional<std::string> path) {
    store(screenShotPath_, std::move(path), screenShotPathDidChange);
}

void FeedFormViewModel::setAudioRecordingPath(std::optional<std::string> path) {
    store(audioRecordingPath_, std::move(path), audioRecordingPathDidChange);
}

void FeedFormViewModel::setFileAttachmentPath(std::optional<std::string> path) {
    store(fileAttachmentPath_, std::move(path), fileAttachmentPathDidChange);
}

// Any set path counts, even one holding empty text.
bool FeedFormViewModel::hasAttachment() const {
    return screenRecordingPath_ || screenShotPath_ || audioRecordingPath_ || fileAttachmentPath_;
}

void FeedFormViewModel::clearAttachments() {
    screenRecordingPath_.reset();
    screenShotPath_.reset();
    audioRecordingPath_.reset();
    fileAttachmentPath_.reset();
    fileAttachmentPathURL.reset();
}

bool FeedFormViewModel::isValidEmail(std::string_view text) {
    static const base::Regex pattern(R"([A-Z0-9a-z._%+-]+@[A-Za-z0-9.-]+\.[A-Za-z]{2,64})");
    return pattern.fullMatch(text);
}

}  // namespace velk
