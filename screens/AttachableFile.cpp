/*
 * Decides whether a picked file may go with a report. refusal runs its checks in a fixed order and
 * returns the first message that applies. admit reads the upload limit from the configuration
 * reply and calls refusal. It then schedules any message as an alert on the main run loop after a
 * transition delay.
 */
#include <velk/screens/AttachableFile.hpp>

#include <cerrno>

#include <velk/agent/AppManager.hpp>
#include <velk/base/FileManager.hpp>
#include <velk/base/RunLoop.hpp>
#include <velk/screens/FeedFormViewModel.hpp>
#include <velk/ui/ViewController.hpp>

namespace velk {

std::optional<std::string> AttachableFile::refusal(const base::URL& url, std::int64_t limitBytes, long long limitMB) {
    // Every refusal except the size one starts with the quoted file name, as in "a.txt" cannot be
    // attached: the file is empty.
    const std::string cannot = "\"" + url.lastPathComponent() + "\" cannot be attached: ";
    if (!url.isFileURL()) {
        return cannot + "it is not a file on this device.";
    }
    auto& files = base::FileManager::defaultManager();
    base::Error error;
    const std::optional<std::uint64_t> size = files.regularFileSize(url.path(), &error);
    if (!size) {
        // A failed size lookup is mapped from its errno: a missing path, or a part of the path
        // that is no folder, reads as gone, and any code not listed reads as unreadable.
        switch (error.code) {
            case ENOENT:
            case ENOTDIR: return cannot + "the file is no longer there.";
            case EISDIR: return cannot + "it is a folder.";
            case EINVAL: return cannot + "it is not a regular file.";
            default: return cannot + "the file cannot be read.";
        }
    }
    if (*size == 0) {
        return cannot + "the file is empty.";
    }
    if (*size > static_cast<std::uint64_t>(limitBytes)) {
        return "Maximum allowed file size is " + std::to_string(limitMB) + "MB";
    }
    // A file that passes the size checks must still open as a mapping; otherwise it is refused as
    // unreadable.
    if (!base::MappedFile::open(url.path())) {
        return cannot + "the file cannot be read.";
    }
    return std::nullopt;
}

bool AttachableFile::admit(const base::URL& url, const base::Value& detailDictionay,
                           const std::shared_ptr<ui::Window>& window) {
    // A missing, zero or negative uploadFileMaxSize falls back to the form's default, so 0 becomes
    // kDefaultUploadFileMaxSizeMB.
    long long limitMB = base::wholeNumber(detailDictionay, "uploadFileMaxSize").value_or(0);
    if (limitMB <= 0) {
        limitMB = FeedFormViewModel::kDefaultUploadFileMaxSizeMB;
    }
    const std::optional<std::string> message = refusal(url, FeedFormViewModel::uploadLimitBytes(limitMB), limitMB);
    if (message) {
        // Said once the picker's sheet has gone: its presenter takes no alert while the sheet leaves.
        base::RunLoop::main().asyncAfter(ui::ViewController::kTransitionDuration, [text = *message, window] {
            AppManager::shared().showAlert(text, window);
        });
    }
    // The alert is only scheduled, so the result returns before the user sees any message.
    return !message;
}

}  // namespace velk
