/*
 * Connects the shared legacy report form to its interface file and runtime. The constructor binds
 * each named outlet to a field and registers every selector the form answers. Each handler unpacks
 * its sender before calling a form method. Both init selectors go through initializeFields, which
 * sets every field back to its value as made. "initWithFrame:" then applies a frame only when its
 * sender holds exactly four numbers. Texts come from the server's table or the module's own
 * strings, as the kind asks.
 */
#include <velk/legacy/LegacyFormView.hpp>

#include <algorithm>
#include <initializer_list>
#include <utility>

#include <velk/agent/AppManager.hpp>
#include <velk/agent/ConfigurationDocument.hpp>
#include <velk/agent/Localized.hpp>
#include <velk/base/ValueObject.hpp>
#include <velk/media/PlayerViewController.hpp>
#include <velk/screens/ViewSingleSelect.hpp>
#include <velk/screens/ViewTextArea.hpp>
#include <velk/screens/ViewTextField.hpp>
#include <velk/ui/Button.hpp>
#include <velk/ui/DocumentPickerViewController.hpp>
#include <velk/ui/Label.hpp>
#include <velk/ui/ScrollView.hpp>

namespace velk {

LegacyFormView::LegacyFormView(const LegacyFormKind& kind)
    : playerViewController(std::make_shared<media::PlayerViewController>()), kind_(kind) {
    declareOutlet("viewHeader", viewHeader);
    declareOutlet("scrollViewMain", scrollViewMain);
    declareOutlet("labelTitle", labelTitle);
    // One outlet field serves two kinds: the rated form binds its rating heading here and the
    // other forms bind their message label, so later code reads labelUnderTitle_ whatever the
    // kind.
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
    registerActions();
}

void LegacyFormView::registerActions() {
    // These methods take no argument, so the sender each selector brings is dropped by the one
    // wrapper built per entry below.
    const std::vector<std::pair<std::string, void (LegacyFormView::*)()>> plain{
        {"closeView:", &LegacyFormView::closeView},
        {"dismissKeyboard", &LegacyFormView::dismissKeyboard},
        {"updateFeedbackForm", &LegacyFormView::updateFeedbackForm},
        {"updateFeedbackFrame", &LegacyFormView::updateFeedbackFrame},
        {"deleteAttachments", &LegacyFormView::deleteAttachments},
        {"startScreenRecording:", &LegacyFormView::startScreenRecording},
        {"screenCapture:", &LegacyFormView::screenCapture},
        {"audioRecording:", &LegacyFormView::audioRecording},
        {"attachmentClcik:", &LegacyFormView::attachmentClcik},
        {"submitFeedbackClick:", &LegacyFormView::submitFeedbackClick},
    };
    for (const auto& [selector, method] : plain) {
        // The member pointer is captured by value, so one lambda shape calls any entry's method on
        // this form.
        registerAction(selector, [this, method](const std::shared_ptr<base::Object>&) { (this->*method)(); });
    }
    registerAction("selectFeedbackCategory:",
                   [this](const std::shared_ptr<base::Object>& sender) { selectFeedbackCategory(sender); });
    // The category row comes as a value object holding the row itself.
    registerAction("updateSubCategoryWithDictionaryDetails:", [this](const std::shared_ptr<base::Object>& sender) {
        // A sender of any other type, or a null one, makes the action do nothing.
        if (auto row = std::dynamic_pointer_cast<base::ValueObject>(sender)) updateSubCategory(row->value());
    });
    // The picker is the sender; the files are what it picked.
    registerAction("documentPicker:didPickDocumentsAtURLs:", [this](const std::shared_ptr<base::Object>& sender) {
        if (auto picker = std::dynamic_pointer_cast<ui::DocumentPickerViewController>(sender))
            documentPicker(*picker, picker->pickedURLs());
    });
    registerAction("documentPickerWasCancelled:", [this](const std::shared_ptr<base::Object>& sender) {
        if (auto picker = std::dynamic_pointer_cast<ui::DocumentPickerViewController>(sender))
            documentPickerWasCancelled(*picker);
    });
    // The frame comes as a value object holding [x, y, width, height], as interface files write it.
    registerAction("initWithFrame:", [this](const std::shared_ptr<base::Object>& sender) {
        // Fields are reset before the frame is read, so a sender without a usable frame still
        // leaves a freshly initialized form with its frame untouched.
        initializeFields();
        auto box = std::dynamic_pointer_cast<base::ValueObject>(sender);
        const base::Value* frame = box ? box->value().get() : nullptr;
        // For example, [0, 0, 320, 480] gives a 320 by 480 frame at the origin, while [0, 0, 320]
        // or an array with a string element fails this test and sets no frame.
        if (frame && frame->is_array() && frame->size() == 4 &&
            std::all_of(frame->begin(), frame->end(), [](const base::Value& v) { return v.is_number(); }))
            setFrame({(*frame)[0].get<double>(), (*frame)[1].get<double>(), (*frame)[2].get<double>(),
                      (*frame)[3].get<double>()});
    });
    // Decoding the view is the interface loader's; what is left is the fields.
    registerAction("initWithCoder:", [this](const std::shared_ptr<base::Object>&) { initializeFields(); });
}

void LegacyFormView::initializeFields() {
    // The attachment goes first, through dropAttachment, because the resets below name none of the
    // attachment fields themselves.
    dropAttachment();
    for (const std::shared_ptr<ui::View>& field : std::initializer_list<std::shared_ptr<ui::View>>{
             viewTextField, viewSingleSelect, viewTextArea}) {
        // A field view not yet built is null and skipped; built ones leave their superview before
        // their pointers are reset further down.
        if (field) field->removeFromSuperview();
    }
    if (auto container = subCategoryView.lock()) {
        // The list is copied, so removing rows cannot disturb the walk over it.
        const auto rows = container->subviews();
        for (const auto& row : rows) row->removeFromSuperview();
    }
    mainWindow.reset();
    delegate.reset();
    bgColor.reset();
    isDark = false;
    detailDictionay = base::Value::object();
    settings_ = base::Value::object();
    categoryString.clear();
    selectedSubCategory.clear();
    stringComment.clear();
    userEmail.clear();
    requiredEmail = requiredCategory = requiredComment = 0;
    ratingLimit_ = 0;
    selectedStarRating_.clear();
    // A new list rather than emptying the old one, which any category field made earlier still
    // shares.
    listOfCategory = std::make_shared<MutableDictionaryList>();
    arrayOfSubList.clear();
    category_.clear();
    // Assigning a default-made ProductIdentifiers over this object's base part resets every
    // inherited identifier at once.
    static_cast<ProductIdentifiers&>(*this) = ProductIdentifiers();
    isHideFeedback = false;
    viewTextField.reset();
    viewSingleSelect.reset();
    viewTextArea.reset();
    // A new controller, as the constructor makes one, so the field is never left empty after a
    // reset.
    playerViewController = std::make_shared<media::PlayerViewController>();
}

// A closed form is silent: a preview left playing would go on being heard.
void LegacyFormView::closeView() {
    pausePreview();
    removeFromSuperview();
}

void LegacyFormView::dismissKeyboard() { endEditing(true); }

std::string LegacyFormView::text(std::string_view key) const {
    // With server texts, the key is looked up in the app manager's current localization. Otherwise
    // it comes from the module's own strings.
    if (kind_.usesServerTexts) return ConfigurationDocument::localizedText(AppManager::shared().localization, key);
    return localized(key);
}

}  // namespace velk
