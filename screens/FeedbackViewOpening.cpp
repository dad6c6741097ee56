#include <velk/screens/FeedbackView.hpp>

#include <velk/agent/ConfigurationDocument.hpp>
#include <velk/agent/VelkAgentManager.hpp>
#include <velk/agent/WindowSnapshot.hpp>
#include <velk/base/Console.hpp>
#include <velk/screens/FeedbackFormViewController.hpp>
#include <velk/ui/ScrollView.hpp>
#include <velk/ui/Window.hpp>

namespace velk {

void FeedbackView::closeView() {
    const auto keep = sharedView();  // the window and the manager may hold the last references
    removeFromSuperview();
    if (auto manager = std::dynamic_pointer_cast<VelkAgentManager>(delegate.lock())) {
        manager->releaseClosedScreen(*this);
    }
}

void FeedbackView::openFeedbackForm() { openForm("feedback"); }

void FeedbackView::openBugsForm() {
    base::console().print("openBugsFormopenBugsFormopenBugsFormopenBugsFormopenBugsForm");
    openForm("reportBug");
}

void FeedbackView::openFeatureForm() { openForm("featureFeedback"); }

// The form slides up over the chooser as its subview, so closing the form leaves the chooser.
void FeedbackView::openForm(std::string_view kindWord) {
    const ConfigurationDocument::Kind* kind = ConfigurationDocument::kindForKindWord(kindWord);
    auto form = ui::View::loadFromNib<FeedbackFormViewController>();
    const gfx::Rect area = bounds();
    form->setFrame({0, area.height(), area.width(), area.height()});
    form->setAutoresizingMask(ui::kFlexibleWidth | ui::kFlexibleHeight);  // follows the chooser, which follows the window
    addSubview(form);
    form->feedbackType = feedbackTypeFromRawValue(kindWord).value_or(FeedbackType::feedback);
    form->detailDictionay = detailDictionay;
    form->mainWindow = mainWindow;
    form->delegate = delegate;
    form->stringVersion = stringVersion;
    form->stringProId = stringProId;
    form->stringOrgId = stringOrgId;
    form->updateFeedbackForm();
    ui::View::animate(FeedbackFormViewController::kSlideDuration, [&form, area] {
        form->setFrame({0, 0, area.width(), area.height()});
    });
    if (auto manager = std::dynamic_pointer_cast<VelkAgentManager>(delegate.lock())) {
        manager->feedbackFormViewController = form;
        manager->stringFeedbackType = std::string(kindWord);
    }
    const base::Value settings = base::dictOr(detailDictionay, kind->settingsKey);
    auto hostWindow = mainWindow.lock();
    if (!base::flagOr(settings, ConfigurationDocument::kDefaultScreenshot) || !hostWindow) {
        return;
    }
    // The picture shows the host's screen: the chooser, the form and the button leave it meanwhile.
    setHidden(true);
    VelkAgentManager::hide();
    // A picture that could not be written leaves the form without it.
    std::weak_ptr<FeedbackFormViewController> weakForm = form;
    const std::optional<base::URL> snapshot = WindowSnapshot::writeInBackground(*hostWindow, [weakForm] {
        auto opened = weakForm.lock();
        if (opened && opened->viewModel.screenShotPath() && opened->recordingView) {
            opened->removeAttachmentPreview(opened->recordingView);
        }
    });
    setHidden(false);
    VelkAgentManager::show();
    if (snapshot) {
        form->viewModel.setScreenShotPath(snapshot->absoluteString());
        form->scrollViewMain->setContentOffset({0, 0}, false);
    }
}

}  // namespace velk
