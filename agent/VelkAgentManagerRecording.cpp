/*
 * Runs a screen recording from start to attachment. startScreenRecording hides the chooser and
 * starts the recorder. recordingStartHandler then puts up a floating overlay with a stop button
 * and a progress ring. A one-shot timer or the button stops the recording through
 * removeRecordingControls. recordingCompletionHandler then attaches the file to the legacy form or
 * the feedback form after a short delay, or offers an interrupted-recording alert instead.
 * Recorder callbacks hold the manager weakly, and errors that end the recording bring hidden agent
 * views back through restoreAgentViews.
 */
#include <velk/agent/VelkAgentManager.hpp>

#include <cmath>

#include <velk/agent/AppManager.hpp>
#include <velk/agent/ConfigurationDocument.hpp>
#include <velk/agent/CustomButtonView.hpp>
#include <velk/base/Console.hpp>
#include <velk/base/RunLoop.hpp>
#include <velk/capture/AttachmentType.hpp>
#include <velk/capture/CircularProgressBarView.hpp>
#include <velk/capture/ReplayFileUtil.hpp>
#include <velk/capture/ScreenRecordCoordinator.hpp>
#include <velk/capture/ScreenRecorder.hpp>
#include <velk/media/MediaError.hpp>
#include <velk/screens/FeedFormViewModel.hpp>
#include <velk/screens/FeedbackFormViewController.hpp>
#include <velk/screens/FeedbackView.hpp>
#include <velk/ui/AlertController.hpp>
#include <velk/ui/Button.hpp>
#include <velk/ui/Window.hpp>

namespace velk {
namespace {

// Seconds used when the configured duration is unusable. kLongestLimit is one day: 24 × 60 × 60 =
// 86400 seconds.
constexpr double kFallbackLimit = 120;
constexpr double kLongestLimit = 24 * 60 * 60;
// The form shows the recording a moment after the stop, once the overlay has gone.
constexpr double kAttachDelay = 1.0;

// Localization keys. showRecordingInterruptedAlert falls back to a fixed title when its key gives
// no text.
constexpr const char* kOkButtonKey = "velk_ok_button_title";
constexpr const char* kInterruptedTitleKey = "velk_api_exception_error";

}  // namespace

// Keeps whole seconds within (0, kLongestLimit] and otherwise returns kFallbackLimit. For example,
// 90.7 gives 90, while 0.4 truncates to 0 and gives 120. NaN, infinity, negative values and 90000
// also give 120.
double VelkAgentManager::recordingLimit(double seconds) {
    const double whole = std::trunc(seconds);
    return std::isfinite(whole) && whole > 0 && whole <= kLongestLimit ? whole : kFallbackLimit;
}

void VelkAgentManager::startScreenRecording() {
    // Without a window there is no overlay to show, so the views the caller hid are restored at
    // once.
    if (!mainWindow) {
        base::console().error("A screen recording needs the host's window; none was given at start-up");
        restoreAgentViews();
        return;
    }
    // Checked before shared_from_this below, which needs the manager to be owned by a
    // std::shared_ptr.
    if (!sharedSelf("startScreenRecording")) {
        return;
    }
    if (feedbackView) {
        feedbackView->setHidden(true);
    }
    // The callbacks hold the manager weakly, so a recorder that outlives the manager calls into
    // nothing.
    auto weak = std::weak_ptr<VelkAgentManager>(std::static_pointer_cast<VelkAgentManager>(shared_from_this()));
    const auto& recorder = screenRecord->screenRecorder;
    recorder->onRecordingError = [weak](const base::Error& error) {
        // The partial file is deleted before the manager is told, even when the manager is already
        // gone.
        ReplayFileUtil::deleteFile();
        if (auto self = weak.lock()) self->recordingFailed(error);
    };
    recorder->recordingQua = ScreenRecorder::recordingQuality::high;
    // The recorder's cap, the progress ring and the stop timer all use this normalized value.
    recorder->maximumDuration = recordingLimit(circularViewDuration);
    screenRecord->startRecording(
        [weak](std::optional<base::Error> error) {
            if (auto self = weak.lock()) self->recordingStartHandler(std::move(error));
        },
        [weak](std::optional<base::Error> error) {
            if (auto self = weak.lock()) self->recordingCompletionHandler(std::move(error));
        });
}

void VelkAgentManager::recordingStartHandler(std::optional<base::Error> error) {
    auto& console = base::console();
    console.print("Recording in progress");
    if (error) {
        console.error(" Recording in permission error ---" + error->description);
        // isRecordingInProgress is set only after a successful start. An error arriving once it is
        // set is therefore treated as non-fatal and only brings the custom button back.
        if (isRecordingInProgress) {
            // A buffer came with an error; the recording goes on.
            if (customButtonView) customButtonView->setHidden(false);
            return;
        }
        restoreAgentViews();
        // A refused permission only restores the views. Any other start error is also shown in an
        // alert.
        if (error->domain != media::kMediaErrorDomain || error->code != int(media::MediaErrorCode::permissionDenied)) {
            AppManager::shared().showAlert("The screen recording could not start: " + error->description, mainWindow);
        }
        return;
    }
    console.print(" Recording in permission accepted");
    isRecordingInProgress = true;
    // Cleared for each new recording so that an earlier interruption does not divert this
    // recording's completion.
    isRecordingInterupted = false;
    showRecorderOverlay();
}

void VelkAgentManager::showRecorderOverlay() {
    if (!sharedSelf("showRecorderOverlay")) {
        return;
    }
    base::console().print("called screen provider------------");
    const gfx::Rect window = mainWindow->frame();
    // Pinned near the window's right edge and placed 100 points above mid-height. For example, a
    // 390×844 window gives x 350 and y 322.
    recorderView = std::make_shared<ui::View>(gfx::Rect{window.width() - 40, window.height() * 0.5 - 100, 60, 80});
    recorderView->setTag(kRecorderTag);
    recorderView->layer().cornerRadius = 10;
    recorderView->setBackgroundColor(gfx::Color::lightGray());
    mainWindow->addSubview(recorderView);

    startView = std::make_shared<ui::View>(gfx::Rect{7, 5, 30, 30});
    startView->layer().cornerRadius = 15;
    startView->layer().borderWidth = 3;
    startView->layer().borderColor = gfx::Color::whiteColor();
    recorderView->addSubview(startView);

    // Normalized again here because the ring and the timer read circularViewDuration directly.
    circularViewDuration = recordingLimit(circularViewDuration);

    auto stopSquare = std::make_shared<ui::View>(gfx::Rect{8, 8, 14, 14});
    stopSquare->setBackgroundColor(gfx::Color::rgba(1, 0, 0));
    stopSquare->layer().cornerRadius = 4;
    startView->addSubview(stopSquare);

    startButton = std::make_shared<ui::Button>(gfx::Rect{0, 0, 30, 30});
    // The stop square acts through a selector name. Both it and the timer end in the same
    // removeRecordingControls check.
    startButton->addTarget(shared_from_this(), "stopScreenRecording", ui::ControlEvent::touchUpInside);
    startView->addSubview(startButton);

    showProgressRing();
    if (recordingTimer) {
        recordingTimer->invalidate();  // an earlier recording's timer must not stop this one
    }
    // A one-shot timer (false). When it fires, stopScreenRecordingTimer ends the recording and may
    // report that the limit was reached.
    recordingTimer = base::Timer::scheduled(circularViewDuration, shared_from_this(), "stopScreenRecordingTimer", false);
}

void VelkAgentManager::showProgressRing() {
    circularProgressBarView = std::make_shared<CircularProgressBarView>(gfx::Rect{7, 44, 30, 30});
    circularProgressBarView->progressAnimation(circularViewDuration);
    recorderView->addSubview(circularProgressBarView);
}

bool VelkAgentManager::removeRecordingControls() {
    // The overlay's removal marks that a stop has begun, so the button tap and the timer cannot
    // both stop the recorder. Whichever comes second finds no superview and returns false.
    if (!recorderView || !recorderView->superviewPtr()) {
        return false;  // no overlay up, or its recording is already stopping
    }
    if (recordingTimer) {
        recordingTimer->invalidate();
        recordingTimer.reset();
    }
    if (circularProgressBarView) {
        circularProgressBarView->removeFromSuperview();
    }
    recorderView->removeFromSuperview();
    return true;
}

void VelkAgentManager::stopScreenRecording() {
    if (removeRecordingControls()) {
        screenRecord->stopRecording();
    }
}

void VelkAgentManager::stopScreenRecordingTimer() {
    if (!removeRecordingControls()) {
        return;
    }
    screenRecord->stopRecording();
    // The limit alert appears only when the recording was not interrupted and a file exists to
    // attach.
    if (!isRecordingInterupted && ReplayFileUtil::isRecordingAvailible()) {
        showRecordingFinishedAlert("Recording Finished", "Maximum recording duration reached.");
    }
}

void VelkAgentManager::recordingCompletionHandler(std::optional<base::Error> error) {
    auto& console = base::console();
    console.print("Recording Complete");
    isRecordingInProgress = false;
    if (error) {
        console.error(" Recording Complete error ---" + error->description);
        restoreAgentViews();
        // Having no appended media gets its own message. Other errors show their description.
        const bool nothingRecorded =
            error->domain == media::kMediaErrorDomain && error->code == int(media::MediaErrorCode::noMediaAppended);
        AppManager::shared().showAlert(nothingRecorded ? "Nothing was recorded, so there is no recording to attach."
                                                       : "The screen recording could not be saved: " + error->description,
                                       mainWindow);
        return;
    }
    const base::URL url = ReplayFileUtil::filePath();
    // An interrupted recording is not attached directly: the user chooses between keeping the file
    // and starting over.
    if (isRecordingInterupted) {
        showRecordingInterruptedAlert(url);
        return;
    }
    // The manager is held weakly through the delay, so a released manager attaches nothing.
    auto weak = std::weak_ptr<VelkAgentManager>(std::static_pointer_cast<VelkAgentManager>(shared_from_this()));
    base::RunLoop::main().asyncAfter(kAttachDelay, [weak, url] {
        if (auto self = weak.lock()) self->attachRecordingToForm(url);
    });
}

void VelkAgentManager::recordingFailed(const base::Error& error) {
    base::console().error(" Recording failed ---" + error.description);
    // Also invalidates the stop timer, so it cannot fire on a recording that has already failed.
    removeRecordingControls();
    isRecordingInProgress = false;
    restoreAgentViews();
    AppManager::shared().showAlert("The screen recording failed and was discarded: " + error.description, mainWindow);
}

void VelkAgentManager::attachRecordingToForm(const base::URL& url) {
    // A waiting legacy form takes the recording first. Otherwise the chooser and the feedback form
    // come back with the file's path set.
    if (attachCaptureToLegacyForm(AttachmentType::screenRecording, url)) {
        return;
    }
    if (feedbackView) {
        feedbackView->setHidden(false);
    }
    if (!feedbackFormViewController) {
        return;
    }
    // The form gets the file-system path here, whereas screenshots hand over the full address
    // text.
    feedbackFormViewController->viewModel.setScreenRecordingPath(url.path());
    feedbackFormViewController->setHidden(false);
}

void VelkAgentManager::restoreAgentViews() {
    // Brings back the legacy form's views if one is waiting, then whichever of the three agent
    // views exist.
    restoreLegacyCaptureForm();
    for (const std::shared_ptr<ui::View>& view : std::initializer_list<std::shared_ptr<ui::View>>{
             feedbackView, feedbackFormViewController, customButtonView}) {
        if (view) view->setHidden(false);
    }
}

void VelkAgentManager::showRecordingInterruptedAlert(const base::URL& url) {
    auto alert = std::make_shared<ui::AlertController>(base::textOr(localization, kInterruptedTitleKey,
                                                                    "Video record interupted"),
                                                       std::nullopt, ui::AlertController::Style::alert);
    auto weak = std::weak_ptr<VelkAgentManager>(std::static_pointer_cast<VelkAgentManager>(shared_from_this()));
    // "Use recorded version" attaches the file as a normal completion would. "Start Over" begins a
    // fresh recording, which clears the interruption flag once it starts.
    alert->addAction(std::make_shared<ui::AlertAction>("Use recorded version", ui::AlertAction::Style::defaultStyle,
                                                       [weak, url](ui::AlertAction&) {
                                                           if (auto self = weak.lock()) self->attachRecordingToForm(url);
                                                       }));
    alert->addAction(std::make_shared<ui::AlertAction>("Start Over", ui::AlertAction::Style::defaultStyle,
                                                       [weak](ui::AlertAction&) {
                                                           if (auto self = weak.lock()) self->startScreenRecording();
                                                       }));
    presentRecordingAlert(alert);
}

void VelkAgentManager::showRecordingFinishedAlert(const std::string& title, const std::string& message) {
    auto alert = std::make_shared<ui::AlertController>(title, message, ui::AlertController::Style::alert);
    alert->addAction(std::make_shared<ui::AlertAction>(ConfigurationDocument::localizedText(localization, kOkButtonKey),
                                                       ui::AlertAction::Style::defaultStyle));
    presentRecordingAlert(alert);
}

void VelkAgentManager::presentRecordingAlert(const std::shared_ptr<ui::AlertController>& alert) {
    // Without a window or a root controller, the alert is not presented and none of its actions
    // can run.
    if (auto root = mainWindow ? mainWindow->rootViewController() : nullptr) {
        root->present(alert, true);
    }
}

}  // namespace velk
