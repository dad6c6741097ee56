/*
 * Checks and sends the form's report. submitFeedbackClick ends editing, shows the first validation
 * message if there is one, and otherwise builds the record and attachment at once. It then posts
 * them to the main run loop, which hands them to the agent manager. Rated kinds take a quick path
 * when the star rating is above the limit: validation is skipped, and the category and
 * sub-categories are left blank.
 */
#include <velk/legacy/LegacyFormView.hpp>

#include <utility>

#include <velk/agent/AppManager.hpp>
#include <velk/agent/VelkAgentManager.hpp>
#include <velk/base/RunLoop.hpp>
#include <velk/ui/Window.hpp>

namespace velk {

void LegacyFormView::submitFeedbackClick() {
    // The e-mail being typed reaches `userEmail` only when its editing ends.
    endEditing(true);
    if (std::optional<std::string> message = validationMessage()) {
        AppManager::shared().showAlert(*message, alertWindow());
        return;
    }
    // The quick path sends less text, never less of what the user attached.
    auto [mediaType, filePath] = heldAttachment();
    auto self = std::static_pointer_cast<LegacyFormView>(shared_from_this());
    // The record is built now, at the tap, and sent later; the captured self keeps the form alive
    // until then.
    base::RunLoop::main().async([self, record = reportRecord(), mediaType, filePath]() mutable {
        self->submitToAgentManager(std::move(record), mediaType, filePath);
    });
}

// Trailing characters or a failed parse give 0. For example, "4" gives 4, while "4a" and "" give
// 0.
int LegacyFormView::starRating() const {
    try {
        std::size_t used = 0;
        const int rating = std::stoi(selectedStarRating_, &used);
        return used == selectedStarRating_.size() ? rating : 0;
    } catch (const std::exception&) {
        return 0;
    }
}

// For example, with a limit of 3, a rating of 4 takes the quick path and a rating of 3 the full
// one.
bool LegacyFormView::takesQuickPath() const { return kind_.hasRating && starRating() > ratingLimit_; }

// Only the first failing check is reported, in this order. The required flags count only when they
// are exactly 1.
std::optional<std::string> LegacyFormView::validationMessage() const {
    if (takesQuickPath()) return std::nullopt;
    if (kind_.hasRating && selectedStarRating_.empty()) return text("velk_feedback_rating_alert_error");
    if (requiredEmail == 1 && userEmail.empty()) return text("velk_feedback_email_empty_error");
    if (requiredCategory == 1 && category_.empty()) return std::string("Please select category");
    if (requiredComment == 1 && stringComment.empty()) return text("velk_feedback_comment_alert_error");
    return std::nullopt;
}

std::vector<std::string> LegacyFormView::selectedSubCategories() const {
    std::vector<std::string> names;
    for (const MutableDictionary& row : arrayOfSubList) {
        if (row && base::flagOr(*row, "selected")) names.push_back(base::textOr(*row, "name"));
    }
    return names;
}

std::pair<std::string, std::string> LegacyFormView::heldAttachment() const {
    const AttachmentType kind = heldKind();
    switch (kind) {
        case AttachmentType::screenRecording: return {std::string(rawValue(kind)), videoUrlString};
        // heldKind returns screenshot only when screenshotUrl is set, so it holds a value here.
        case AttachmentType::screenshot: return {std::string(rawValue(kind)), screenshotUrl->absoluteString()};
        case AttachmentType::audioRecording: return {std::string(rawValue(kind)), audioUrlString};
        case AttachmentType::attachmentFile: return {std::string(rawValue(kind)), attachUrlString};
        case AttachmentType::none: break;
    }
    // With nothing held, the path is empty.
    return {std::string(rawValue(AttachmentType::none)), ""};
}

base::Value LegacyFormView::reportRecord() const {
    const bool quick = takesQuickPath();
    base::Value media = base::Value::object();
    // All media fields are empty; the attachment travels separately as mediaType and filePath.
    for (const char* key : {"image", "video", "file", "audio"}) media[key] = "";
    base::Value comments = base::Value::object();
    comments["generalComment"] = stringComment;
    // The quick path drops the chosen sub-categories but keeps the comment text.
    comments["standardFeedback"] = quick ? std::vector<std::string>{} : selectedSubCategories();
    base::Value record = base::Value::object();
    record["productRating"] = selectedStarRating_;
    record["userName"] = userEmail;
    record["feedbackType"] = kind_.feedbackType;
    record["feedbackCategory"] = quick ? std::string() : category_;
    record["prodId"] = stringProId;
    record["orgId"] = stringOrgId;
    record["platformName"] = kPlatformName;
    record["version"] = stringVersion;
    record["platformOs"] = "iOS";
    record["feedbackMedia"] = std::move(media);
    record["feedbackComments"] = std::move(comments);
    for (const char* key : {"userDetails", "contextDetails", "pageURL", "platformVersion"}) record[key] = "";
    return record;
}

// Without a manager the report is not sent.
void LegacyFormView::submitToAgentManager(base::Value record, const std::string& mediaType, const std::string& filePath) {
    if (auto manager = agentManager())
        manager->submitLegacyFeedback(std::static_pointer_cast<LegacyFormView>(shared_from_this()), std::move(record),
                                      mediaType, filePath);
}

}  // namespace velk
