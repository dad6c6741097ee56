/*
 * Turns the form's answers into a report record and sends it, with at most one attachment, through
 * the agent manager. submitReport builds the record at once. It then captures the attachment from
 * pickAttachment and the byte limit from uploadLimitBytes in a task queued on the main run loop.
 * That task runs uploadReport, which measures the attachment with checkFileSize and either shows
 * an alert and stops or calls submitFeedback.
 */
#include <velk/screens/FeedFormViewModel.hpp>

#include <limits>
#include <utility>

#include <velk/agent/AppManager.hpp>
#include <velk/agent/ConfigurationDocument.hpp>
#include <velk/agent/VelkAgentManager.hpp>
#include <velk/base/Console.hpp>
#include <velk/base/FileManager.hpp>
#include <velk/base/RunLoop.hpp>
#include <velk/ui/Device.hpp>
#include <velk/ui/Window.hpp>

namespace velk {
namespace {

constexpr std::int64_t kBytesPerMegabyte = 1024 * 1024;

// The record's word for each report kind; a value outside the three cases gives empty text.
std::string_view recordWord(FeedbackType type) {
    switch (type) {
        case FeedbackType::feedback: return "FEEDBACK";
        case FeedbackType::bug: return "BUG_REPORT";
        case FeedbackType::featureRequest: return "FEATURE_REQUEST";
    }
    return {};
}

// The one attachment a report carries, taken when the report is submitted.
struct Attachment {
    std::string mediaType;  // "video", "image", "audio", "file" or empty for none
    std::string path;
    std::optional<base::URL> fileURL;
    // Whether uploadReport measures the file against the limit before sending.
    bool checksSize = false;
    // The console line logged when the file is over the limit.
    const char* tooLargeLine = "File size exceeds 100 MB";
};

// Takes the first set path in the order recording, screenshot, audio, file; any other set path is
// ignored. A screenshot is never size-checked, and only the file kind carries the picked address.
// With no path set, the media type and path are empty.
Attachment pickAttachment(const FeedFormViewModel& model) {
    if (model.screenRecordingPath()) {
        return {"video", *model.screenRecordingPath(), std::nullopt, true, "File size exceeds 100 MB------"};
    }
    if (model.screenShotPath()) {
        return {"image", *model.screenShotPath(), std::nullopt, false};
    }
    if (model.audioRecordingPath()) {
        return {"audio", *model.audioRecordingPath(), std::nullopt, true};
    }
    if (model.fileAttachmentPath()) {
        return {"file", *model.fileAttachmentPath(), model.fileAttachmentPathURL, true};
    }
    return {};
}

// The size of the file a plain path or a file address text names; none (told on the console) when unreadable.
std::optional<std::int64_t> checkFileSize(const std::string& pathText) {
    // Text that parses as a file address is reduced to its path; anything else, including a plain
    // path, is used as written.
    const std::optional<base::URL> address = base::URL::parse(pathText);
    const std::string path = address && address->isFileURL() ? address->path() : pathText;
    base::Error error;
    const std::optional<std::uint64_t> size = base::FileManager::defaultManager().fileSize(path, &error);
    if (!size) {
        base::console().error("Error checking file size: " + error.description);
        return std::nullopt;
    }
    // Sizes above the signed 64-bit maximum are clamped to it, so the comparison with the limit
    // stays in range.
    return static_cast<std::int64_t>(std::min<std::uint64_t>(*size, std::numeric_limits<std::int64_t>::max()));
}

void uploadReport(const std::shared_ptr<VelkAgentManager>& manager, const Attachment& attachment,
                  std::int64_t limitBytes, long long limitMB, const std::shared_ptr<ui::Window>& window,
                  base::Value record) {
    AppManager& app = AppManager::shared();
    // Without a size check, the record goes straight out.
    if (attachment.checksSize) {
        const std::optional<std::int64_t> size = checkFileSize(attachment.path);
        if (!size) {
            // The user is told too: the report did not leave.
            app.showAlert(ConfigurationDocument::localizedText(app.localization, "velk_api_exception_error"),
                          window);
            return;
        }
        // A size equal to the limit still passes. With a 25 MB limit, a 26214401-byte file is
        // refused and a 26214400-byte one is sent.
        if (*size > limitBytes) {
            std::string line = attachment.tooLargeLine;
            if (attachment.mediaType == "video") {
                // Only the video line gets the measured size and the limit appended.
                line += std::to_string(*size) + "=====" + std::to_string(limitBytes);
            }
            base::console().error(line);
            // The alert shows the megabyte figure as given, with a negative one shown as 0.
            app.showAlert("Maximum allowed file size is " + std::to_string(std::max(limitMB, 0LL)) + "MB", window);
            return;
        }
    }
    // The media type and path are passed even when empty, for a report with no attachment.
    manager->submitFeedback(std::move(record), attachment.mediaType, attachment.path, attachment.fileURL);
}

}  // namespace

std::int64_t FeedFormViewModel::uploadLimitBytes(long long megabytes) {
    // Zero or negative gives 0, so any checked file larger than 0 bytes is refused.
    if (megabytes <= 0) {
        return 0;
    }
    // The limit is tested by division so the product cannot overflow. For example, 25 gives 25 ×
    // 1048576 = 26214400 bytes.
    if (megabytes > std::numeric_limits<std::int64_t>::max() / kBytesPerMegabyte) {
        return std::numeric_limits<std::int64_t>::max();
    }
    return static_cast<std::int64_t>(megabytes) * kBytesPerMegabyte;
}

void FeedFormViewModel::submitReport(int rating, const std::string& email, const std::string& category,
                                     const std::string& comment, const std::string& productId,
                                     const std::string& orgId, const std::string& version,
                                     std::shared_ptr<base::Object> delegate, std::vector<std::string> subCategories,
                                     std::shared_ptr<ui::Window> window, long long maxUploadSizeMB,
                                     bool captureSystemDetails) {
    // The category field's two placeholder titles count as no category and are sent as empty text.
    const bool placeholder = category == "Select a Category" || category == "Select a Category*";
    base::Value record{
        {"productRating", rating},
        {"userName", email},
        {"feedbackType", recordWord(feedbackType)},
        {"feedbackCategory", placeholder ? std::string() : category},
        {"prodId", productId},
        {"orgId", orgId},
        {"version", version},
        {"platformOs", "iOS"},
        {"feedbackMedia", {{"image", ""}, {"video", ""}, {"file", ""}, {"audio", ""}}},
        {"feedbackComments", {{"generalComment", comment}, {"standardFeedback", std::move(subCategories)}}},
        {"userDetails", ""},
        {"contextDetails", ""},
        {"pageURL", ""},
    };
    // Device version and model are added only on request.
    if (captureSystemDetails) {
        const ui::Device device = ui::Device::current();
        record["platformVersion"] = device.systemVersion();
        record["platformName"] = device.model();
    }
    // The attachment as it is now: a report in flight is not changed by later edits of the form.
    base::RunLoop::main().async([manager = std::dynamic_pointer_cast<VelkAgentManager>(std::move(delegate)),
                                 attachment = pickAttachment(*this), limitBytes = uploadLimitBytes(maxUploadSizeMB),
                                 maxUploadSizeMB, window = std::move(window), record = std::move(record)]() mutable {
        // A delegate that is not a VelkAgentManager casts to null; then nothing is sent and no
        // alert is shown. The lambda is mutable so the captured record can be moved into
        // uploadReport.
        if (manager) {
            uploadReport(manager, attachment, limitBytes, maxUploadSizeMB, window, std::move(record));
        }
    });
}

}  // namespace velk
