#include <velk/legacy/LegacyFormView.hpp>

#include <velk/agent/AppManager.hpp>
#include <velk/agent/ConfigurationDocument.hpp>
#include <velk/agent/Localized.hpp>
#include <velk/screens/ViewSingleSelect.hpp>
#include <velk/screens/ViewTextArea.hpp>
#include <velk/screens/ViewTextField.hpp>
#include <velk/ui/Button.hpp>
#include <velk/ui/Label.hpp>
#include <velk/ui/ScrollView.hpp>

namespace velk {

LegacyFormView::LegacyFormView(const LegacyFormKind& kind) : kind_(kind) {
    declareOutlet("viewHeader", viewHeader);
    declareOutlet("scrollViewMain", scrollViewMain);
    declareOutlet("labelTitle", labelTitle);
    declareOutlet(kind.hasRating ? "labelRatingTitle" : "labelMessage", labelUnderTitle_);
    declareOutlet("viewAttachment", viewAttachment);
    declareOutlet("viewInnerAttachment", viewInnerAttachment);
    declareOutlet("subCategoryView", subCategoryView);
    declareOutlet("viewVideoPlayer", viewVideoPlayer);
    declareOutlet("viewDelete", viewDelete);
    declareOutlet("labelAttachment", labelAttachment);
    declareOutlet("viewMain", viewMain);
    declareOutlet("viewInner", viewInner);
    declareOutlet("viewSubmit", viewSubmit);
    registerAction("closeView:", [this](const std::shared_ptr<base::Object>&) { closeView(); });
    registerAction("dismissKeyboard", [this](const std::shared_ptr<base::Object>&) { dismissKeyboard(); });
    registerAction("updateFeedbackForm", [this](const std::shared_ptr<base::Object>&) { updateFeedbackForm(); });
    registerAction("selectFeedbackCategory:",
                   [this](const std::shared_ptr<base::Object>& sender) { selectFeedbackCategory(sender); });
    registerAction("updateFeedbackFrame", [this](const std::shared_ptr<base::Object>&) { updateFeedbackFrame(); });
    registerAction("deleteAttachments", [this](const std::shared_ptr<base::Object>&) { deleteAttachments(); });
    registerAction("startScreenRecording:", [this](const std::shared_ptr<base::Object>&) { startScreenRecording(); });
    registerAction("screenCapture:", [this](const std::shared_ptr<base::Object>&) { screenCapture(); });
    registerAction("audioRecording:", [this](const std::shared_ptr<base::Object>&) { audioRecording(); });
    registerAction("attachmentClcik:", [this](const std::shared_ptr<base::Object>&) { attachmentClcik(); });
    registerAction("submitFeedbackClick:", [this](const std::shared_ptr<base::Object>&) { submitFeedbackClick(); });
}

void LegacyFormView::closeView() { removeFromSuperview(); }

void LegacyFormView::dismissKeyboard() { endEditing(true); }

std::string LegacyFormView::text(std::string_view key) const {
    if (kind_.usesServerTexts) return ConfigurationDocument::localizedText(AppManager::shared().localization, key);
    return localized(key);
}

}  // namespace velk
