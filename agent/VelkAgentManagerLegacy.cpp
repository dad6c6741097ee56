#include <velk/agent/VelkAgentManager.hpp>

#include <velk/agent/CustomButtonView.hpp>
#include <velk/legacy/LegacyFormView.hpp>
#include <velk/screens/FeedbackView.hpp>

namespace velk {

bool VelkAgentManager::restoreLegacyCaptureForm() {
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

bool VelkAgentManager::attachCaptureToLegacyForm(AttachmentType type, const base::URL& url) {
    auto form = legacyCaptureForm.lock();
    if (!restoreLegacyCaptureForm()) {
        return false;
    }
    form->attachCapture(type, url);
    return true;
}

}  // namespace velk
