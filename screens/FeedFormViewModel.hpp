#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <velk/base/Object.hpp>
#include <velk/base/URL.hpp>
#include <velk/base/Value.hpp>
#include <velk/screens/FeedbackType.hpp>

namespace velk::ui {
class Window;
}

namespace velk {

// The report form's state: which fields it requires, the one attachment the user added (a path per kind of
// attachment) and the report's kind. Setting a path tells its change handler, so the form can show the
// preview at once; setting the e-mail, category or comment flag tells its update handler. Main queue only.
class FeedFormViewModel {
public:
    using PathHandler = std::function<void(const std::optional<std::string>&)>;
    using FlagHandler = std::function<void(bool)>;

    bool isEmailRequired() const { return isEmailRequired_; }
    void setEmailRequired(bool required);
    bool isRatingRequired = false;
    bool isCategoryRequired() const { return isCategoryRequired_; }
    void setCategoryRequired(bool required);
    bool isCommentRequired() const { return isCommentRequired_; }
    void setCommentRequired(bool required);

    PathHandler screenShotPathDidChange;
    PathHandler screenRecordingPathDidChange;
    PathHandler audioRecordingPathDidChange;
    PathHandler fileAttachmentPathDidChange;

    // A file-system path.
    const std::optional<std::string>& screenRecordingPath() const { return screenRecordingPath_; }
    void setScreenRecordingPath(std::optional<std::string> path);
    // A file address text.
    const std::optional<std::string>& screenShotPath() const { return screenShotPath_; }
    void setScreenShotPath(std::optional<std::string> path);
    // A file-system path.
    const std::optional<std::string>& audioRecordingPath() const { return audioRecordingPath_; }
    void setAudioRecordingPath(std::optional<std::string> path);
    // A file address text of a picked document or library item.
    const std::optional<std::string>& fileAttachmentPath() const { return fileAttachmentPath_; }
    void setFileAttachmentPath(std::optional<std::string> path);
    // The picked document's address, set by the document picker.
    std::optional<base::URL> fileAttachmentPathURL;

    FeedbackType feedbackType = FeedbackType::feedback;

    FlagHandler emailUpdateHandler;
    FlagHandler categoryUpdateHandler;
    FlagHandler commentUpdateHandler;

    // Whether any of the four attachment paths is set: the form holds one attachment at a time.
    bool hasAttachment() const;
    // Drops the attachment: the four paths and the picked file's address, without telling the path handlers.
    void clearAttachments();

    // The whole text is an e-mail address as the form accepts it.
    static bool isValidEmail(std::string_view text);
    // The upload limit when the configuration gives no positive one.
    static constexpr long long kDefaultUploadFileMaxSizeMB = 25;
    // Builds the report record and, in a later turn of the main queue, picks the attachment, checks its size
    // against the limit (kDefaultUploadFileMaxSizeMB for none that is positive) and hands record and attachment
    // to the agent manager `delegate`; nothing without one.
    void submitReport(int rating, const std::string& email, const std::string& category, const std::string& comment,
                      const std::string& productId, const std::string& orgId, const std::string& version,
                      std::shared_ptr<base::Object> delegate, std::vector<std::string> subCategories,
                      std::shared_ptr<ui::Window> window, long long maxUploadSizeMB, bool captureSystemDetails);
    // The limit in bytes; a negative limit counts as 0 and one too large for 64 bits saturates.
    static std::int64_t uploadLimitBytes(long long megabytes);

private:
    static void store(bool& field, bool value, const FlagHandler& handler);
    static void store(std::optional<std::string>& field, std::optional<std::string> value, const PathHandler& handler);

    bool isEmailRequired_ = false;
    bool isCategoryRequired_ = false;
    bool isCommentRequired_ = false;
    std::optional<std::string> screenRecordingPath_;
    std::optional<std::string> screenShotPath_;
    std::optional<std::string> audioRecordingPath_;
    std::optional<std::string> fileAttachmentPath_;
};

}  // namespace velk
