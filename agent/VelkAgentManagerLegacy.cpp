/*
 * Brings a legacy capture form back after a screenshot or recording and passes captures and
 * submissions between that form and the shared feedback path. legacyCaptureForm is a weak,
 * one-shot link: restoring clears it, so a capture attaches to a given form at most once.
 */
#include <velk/agent/VelkAgentManager.hpp>

#include <velk/agent/CustomButtonView.hpp>
#include <velk/legacy/LegacyFormView.hpp>
#include <velk/screens/FeedbackView.hpp>

namespace velk {

bool VelkAgentManager::restoreLegacyCaptureForm() {
    // The form is locked before the reset, so it stays alive through the loop below. A form that
    // is already gone returns false and touches no view.
    auto form = legacyCaptureForm.lock();
    legacyCaptureForm.reset();
    if (!form) {
        return false;
    }
    for (const std::shared_ptr<ui::View>& view : {std::shared_ptr<ui::View>(feedbackView),
                                                  std::shared_ptr<ui::View>(customButtonView),
                                                  form->kindViewIn(*this), std::shared_ptr<ui::View>(form)}) {
        if (view) view->setHidden(false);
    }
    return true;
}

void VelkAgentManager::submitLegacyFeedback(const std::shared_ptr<LegacyFormView>& form, base::Value record,
                                            const std::string& mediaType, const std::string& filePath) {
    submitFeedback(std::move(record), mediaType, filePath, std::nullopt);
    // Set after the hand-over, which forgets the form of an earlier report.
    legacySubmissionForm = form;
}

bool VelkAgentManager::attachCaptureToLegacyForm(AttachmentType type, const base::URL& url) {
    auto form = legacyCaptureForm.lock();
    // The form is locked before the restore clears legacyCaptureForm, and this local hold keeps it
    // for attachCapture.
    if (!restoreLegacyCaptureForm()) {
        return false;
    }
    form->attachCapture(type, url);
    return true;
}

}  // namespace velk
