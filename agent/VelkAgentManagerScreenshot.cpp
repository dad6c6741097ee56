/*
 * Lets the user capture the host window as a screenshot and attach it to a feedback form.
 * showTakeScreenshotView lays a full-window overlay with a take-and-cancel prompt over the app.
 * takeScreenshot removes that overlay, writes a snapshot of the window and, after
 * kScreenshotHandOverDelay, hands the file to attachScreenshotToForm, which prefers a waiting
 * legacy form. screenshotCancel removes the overlay and restores the agent views. The two buttons
 * reach the manager through the names registered in registerScreenshotActions.
 */
#include <velk/agent/VelkAgentManager.hpp>

#include <velk/agent/AppManager.hpp>
#include <velk/agent/ColorHex.hpp>
#include <velk/agent/ConfigurationDocument.hpp>
#include <velk/agent/CustomButtonView.hpp>
#include <velk/agent/ViewHelpers.hpp>
#include <velk/agent/WindowSnapshot.hpp>
#include <velk/base/Console.hpp>
#include <velk/base/RunLoop.hpp>
#include <velk/capture/AttachmentType.hpp>
#include <velk/capture/ViewTakeScreenshot.hpp>
#include <velk/screens/FeedbackFormViewController.hpp>
#include <velk/screens/FeedbackView.hpp>
#include <velk/screens/FeedFormViewModel.hpp>
#include <velk/ui/Button.hpp>
#include <velk/ui/InterfaceFileError.hpp>
#include <velk/ui/Label.hpp>
#include <velk/ui/ScrollView.hpp>
#include <velk/ui/Window.hpp>

namespace velk {
namespace {

constexpr double kOverlayCornerRadius = 25;
constexpr double kPromptDimming = 0.6;
constexpr double kControlCornerRadius = 5;
constexpr const char* kSnapshotFailedMessage = "The screenshot could not be saved, so nothing was attached.";

}  // namespace

// These names must match the selectors given to addTarget in showTakeScreenshotView.
void VelkAgentManager::registerScreenshotActions() {
    registerAction("takeScreenshot", [this](const std::shared_ptr<base::Object>&) { takeScreenshot(); });
    registerAction("screenshotCancel", [this](const std::shared_ptr<base::Object>&) { screenshotCancel(); });
}

void VelkAgentManager::showTakeScreenshotView() {
    if (!mainWindow) {
        // The caller has hidden the agent's views; without a window there is nothing to capture.
        restoreAgentViews();
        return;
    }
    const base::Value& table = AppManager::shared().localization;
    const gfx::Rect area{0, 0, mainWindow->frame().width(), mainWindow->frame().height()};
    std::shared_ptr<ViewTakeScreenshot> prompt;
    // The prompt is built before anything is added to the window. A broken interface file
    // therefore leaves the window untouched and brings the hidden views back.
    try {
        prompt = ui::View::loadFromNib<ViewTakeScreenshot>();
    } catch (const ui::InterfaceFileError& error) {
        base::console().error(std::string("The screenshot prompt could not be built: ") + error.what());
        restoreAgentViews();
        return;
    }
    screenCaptureView = std::make_shared<ui::View>(area);
    screenCaptureView->setBackgroundColor(gfx::Color::clear());
    // The flexible size keeps the overlay covering the window when the window is resized.
    screenCaptureView->setAutoresizingMask(ui::kFlexibleWidth | ui::kFlexibleHeight);
    mainWindow->addSubview(screenCaptureView);
    screenCaptureView->layer().cornerRadius = kOverlayCornerRadius;

    const ConfigurationDocument document(detailDictionay);
    prompt->setFrame(area);
    prompt->setAutoresizingMask(ui::kFlexibleWidth | ui::kFlexibleHeight);
    prompt->setBackgroundColor(gfx::Color::rgba(0, 0, 0, kPromptDimming));
    const std::string takeTitle = ConfigurationDocument::localizedText(table, "velk_take_screenshot_title");
    auto buttonTake = prompt->buttonTake.lock();
    auto buttonCancel = prompt->buttonCancel.lock();
    auto labelBack = prompt->labelBack.lock();
    buttonTake->setTitle(takeTitle);
    prompt->labelTake.lock()->setText(takeTitle);
    // Set before updateView, which styles the prompt from this look-and-feel section.
    prompt->detailDictionay = document.widgetLookAndFeel();
    screenCaptureView->addSubview(prompt);
    prompt->updateView();

    // The top level's branding wins over the look-and-feel level's that updateView() used.
    const gfx::Color primary = colorFromHex(document.brandingText(ConfigurationDocument::kBrandingPrimaryButtonBg));
    prompt->viewTake.lock()->setBackgroundColor(primary);
    labelBack->setText(ConfigurationDocument::localizedText(table, "velk_back_button_title"));
    auto viewCancel = prompt->viewCancel.lock();
    // The cancel control is outlined in the primary colour on a 60% white fill, and its label text
    // uses the same colour.
    setBorder(*viewCancel, primary, kControlCornerRadius, 1);
    viewCancel->setBackgroundColor(gfx::Color::rgba(1, 1, 1, 0.6));
    labelBack->setTextColor(primary);

    buttonTake->addTarget(shared_from_this(), "takeScreenshot", ui::ControlEvent::touchUpInside);
    buttonCancel->addTarget(shared_from_this(), "screenshotCancel", ui::ControlEvent::touchUpInside);
}

void VelkAgentManager::takeScreenshot() {
    if (screenCaptureView) {
        // Removed before the snapshot so the prompt does not appear in the picture.
        screenCaptureView->removeFromSuperview();
    }
    // Having no window counts as a failed write.
    const std::optional<base::URL> written = mainWindow ? WindowSnapshot::write(*mainWindow) : std::nullopt;
    if (!written) {
        restoreAgentViews();
        AppManager::shared().showAlert(kSnapshotFailedMessage, mainWindow);
        return;
    }
    // A strong hold keeps the manager alive until the delayed hand-over runs.
    auto self = std::static_pointer_cast<VelkAgentManager>(shared_from_this());
    base::RunLoop::main().asyncAfter(kScreenshotHandOverDelay,
                                     [self, url = *written] { self->attachScreenshotToForm(url); });
}

void VelkAgentManager::attachScreenshotToForm(const base::URL& url) {
    if (attachCaptureToLegacyForm(AttachmentType::screenshot, url)) {
        return;
    }
    // When the chooser is present, it is shown instead of the form here. The form is still
    // unhidden below once it has the path.
    if (feedbackView) {
        feedbackView->setHidden(false);
    } else if (feedbackFormViewController) {
        feedbackFormViewController->setHidden(false);
    }
    if (customButtonView) {
        customButtonView->setHidden(false);
    }
    if (!feedbackFormViewController) {
        return;
    }
    // The screenshot is handed over as full address text, not as a plain path.
    feedbackFormViewController->viewModel.setScreenShotPath(url.absoluteString());
    if (const auto& scroll = feedbackFormViewController->scrollViewMain) {
        // Scrolled back to the top without animation, so the form opens at its start.
        scroll->setContentOffset({0, 0}, false);
        const gfx::Rect frame = scroll->frame();
        base::console().print("scrollView----------" + scroll->className() + " frame (" + std::to_string(frame.x()) +
                              ", " + std::to_string(frame.y()) + ", " + std::to_string(frame.width()) + ", " +
                              std::to_string(frame.height()) + ")");
    }
    feedbackFormViewController->setHidden(false);
}

void VelkAgentManager::screenshotCancel() {
    if (screenCaptureView) {
        screenCaptureView->removeFromSuperview();
    }
    auto self = std::static_pointer_cast<VelkAgentManager>(shared_from_this());
    // The views are restored on a later turn of the main run loop, not inside the button's action.
    base::RunLoop::main().async([self] { self->restoreAgentViews(); });
}

}  // namespace velk
