#pragma once
#include <functional>
#include <future>
#include <thread>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include <velk/agent/ConfigurationDocument.hpp>
#include <velk/agent/FeedbackOpener.hpp>
#include <velk/agent/MultipartUpload.hpp>
#include <velk/agent/ProductIdentifiers.hpp>
#include <velk/base/Error.hpp>
#include <velk/base/Export.hpp>
#include <velk/base/NotificationCenter.hpp>
#include <velk/base/Object.hpp>
#include <velk/base/Timer.hpp>
#include <velk/base/URL.hpp>
#include <velk/base/Value.hpp>

namespace velk::ui {
class AlertController;
class Button;
class View;
class Window;
}  // namespace velk::ui

namespace velk {

enum class AttachmentType;
class CircularProgressBarView;
class CustomButtonView;
class FeatureFeedbackView;
class FeedbackFormView;
class FeedbackFormViewController;
class FeedbackView;
class LegacyFormView;
class ReportBugFormView;
class ScreenRecordCoordinator;
class ViewLoadingIndicator;
class ViewThanks;

// The agent's state object and the target of the host's start-up call: the host's identifiers, the server's
// configuration and text table, the host's window and every view the agent puts into it. Main queue only.
class VELK_EXPORT VelkAgentManager : public base::Object, public ProductIdentifiers {
public:
    using Completion = std::function<void(bool)>;

    // A feedback kind the host can open directly; raw values "reportBug", "feedback", "featureFeedback".
    enum class VelkModule { BUGS, FEEDBACK, FEATURE_REQUEST };
    static std::string_view rawValue(VelkModule module);
    static std::optional<VelkModule> moduleFromRawValue(std::string_view raw);

    // Window tags of the floating button and of the recording overlay.
    static constexpr int kButtonTag = 100123;
    static constexpr int kRecorderTag = 100200;

    VelkAgentManager();
    ~VelkAgentManager() override;

    std::string className() const override { return "VelkAgentManager"; }

    std::shared_ptr<ui::Window> mainWindow;
    bool isDark = false;
    std::shared_ptr<CustomButtonView> customButtonView;
    std::shared_ptr<FeedbackView> feedbackView;
    // The older single-kind forms; only they set these.
    std::shared_ptr<FeedbackFormView> feedbackFormView;
    std::shared_ptr<ReportBugFormView> reportBugFormView;
    std::shared_ptr<FeatureFeedbackView> featureFeedbackView;
    // The older form the running capture was started from; the captured file goes back to it.
    std::weak_ptr<LegacyFormView> legacyCaptureForm;
    // The older form whose report is being sent: it closes on success, and the thanks are its kind's.
    std::weak_ptr<LegacyFormView> legacySubmissionForm;
    std::shared_ptr<ui::View> recorderView;
    std::shared_ptr<ui::View> startView;
    std::shared_ptr<ui::Button> startButton;
    std::shared_ptr<ui::View> screenCaptureView;
    std::shared_ptr<ViewThanks> viewThanks;
    std::shared_ptr<ViewLoadingIndicator> viewLoadingIndicator;
    std::shared_ptr<base::Timer> recordingTimer;
    std::shared_ptr<CircularProgressBarView> circularProgressBarView;
    double circularViewDuration = 60.0;
    std::string stringEndPoint;
    std::string stringApiKey;
    std::string stringUploadUrl;
    std::string stringFeedbackType;
    base::Value detailDictionay = base::Value::object();
    std::string email;
    bool showSurvey = false;
    std::shared_ptr<FeedbackFormViewController> feedbackFormViewController;
    const std::shared_ptr<ScreenRecordCoordinator> screenRecord;
    base::Value localization = base::Value::object();
    bool isRecordingInterupted = false;
    bool isRecordingInProgress = false;

    // Stores the identifiers, fetches the configuration and applies it: the floating button appears in the
    // window, or is restyled. The completion runs once, on the main queue: false when no configuration could
    // be read (no reply, a reply that is no JSON object, no "localeString" text table), otherwise true.
    void updateAgentDetail(std::shared_ptr<ui::Window> keyWindow, bool isDarkTheme, bool isCustomButton,
                           const std::string& ordId, const std::string& prodId, const std::string& productVersion,
                           const std::string& endPoint, const std::string& apiKey, const std::string& fontName,
                           const std::string& languageCode, Completion completion);

    // Opens the report form for the single offered kind, else the kind chooser, in this manager's window.
    void openFeedbackInfo();
    // Moves the agent's views to another window; later screens open there.
    void switchWindow(std::shared_ptr<ui::Window> window);

    // The shared manager's operations (never a manager the host made itself).
    static void open(VelkModule module);
    static void close();
    static void hide();
    static void show();
    // Hides or shows the floating button and the recording overlay in the shared manager's window.
    static void setAgentViewsHidden(bool hidden);

    // True when one of the view's own subviews is a floating button carrying the tag.
    static bool findButtonView(const ui::View& view, int tag);

    // Cut a running recording short when the application leaves the foreground.
    void appDidEnterBackground();

    // Screen recording: hides the chooser and starts the capture; once it runs, an overlay at the window's
    // right edge holds the stop control and a ring filling up to the time limit. The finished movie goes to
    // the open form's view model; every failure shows an alert and brings the agent's views back.
    void startScreenRecording();
    // The recorder's start handler: the capture has started, failed to start, or delivered a buffer with an error.
    void recordingStartHandler(std::optional<base::Error> error);
    // What a stop reports to, once the movie is complete (or why there is none).
    void recordingCompletionHandler(std::optional<base::Error> error);
    void showRecorderOverlay();
    void showProgressRing();
    // The stop control's action.
    void stopScreenRecording();
    // The limit timer's action, and the background observer's: stops, with the finished alert at the limit.
    void stopScreenRecordingTimer();
    void attachRecordingToForm(const base::URL& url);
    // After a background stop: attach what was recorded, or start over.
    void showRecordingInterruptedAlert(const base::URL& url);
    void showRecordingFinishedAlert(const std::string& title, const std::string& message);
    // The limit in whole seconds for a stored one; 120 when it is not finite, not positive or beyond a day.
    static double recordingLimit(double seconds);

    // How long after "take" the screenshot reaches the form.
    static constexpr double kScreenshotHandOverDelay = 1.0;
    // Covers the window with the screenshot prompt; the caller has hidden the agent's views.
    void showTakeScreenshotView();
    // The prompt's "take": snapshots the window without the prompt; a second later the agent's views come back
    // and the form gets the file. A snapshot that cannot be written brings them back with an alert instead.
    void takeScreenshot();
    // The prompt's "back": closes it; the agent's views come back on the next turn.
    void screenshotCancel();
    // Shows the chooser (else the form) and the button and hands the file's address to the open form.
    void attachScreenshotToForm(const base::URL& url);
    // Shows the chooser, the floating button and the form, each when held.
    void restoreAgentViews();
    // A closed form or chooser is never shown again: the manager lets go of it (the caller keeps it alive
    // for the rest of its call). Once neither is left, the memory their pictures kept goes back to the system.
    void releaseClosedScreen(const ui::View& screen);

    // The end of a capture an older form started (VelkAgentManagerLegacy.cpp): that form, its kind's view, the
    // chooser and the floating button show again, each when held, and the form gets the file. False, changing
    // nothing, when no older form started the capture.
    bool attachCaptureToLegacyForm(AttachmentType type, const base::URL& url);
    // The same for a capture that ended without a file.
    bool restoreLegacyCaptureForm();

    // Stores the host's user details under "velk-user-info" in the standard user defaults, as given.
    static void setUserDetails(const base::Value& details);
    static void removeUserDetails();

    // Posts a captured file as a multipart form to the upload-token address; called on the main queue.
    void uploadMultipart(const std::string& uploadURL, const std::string& token, const std::string& path,
                         const std::string& fileName, const std::string& mimeType,
                         MultipartUpload::Continuation continuation);

    // Hands a report over for sending, on the main queue: covers the window with the loading indicator,
    // uploads the attachment by the route its media type ("video", "image", "audio", "file"; any other text
    // for none) selects, posts the record and ends in the thank-you view, or in the failure alert with the form
    // left as it was. `filePath` is a file-system path or a file address text; `fileURL` serves the "file" route.
    virtual void submitFeedback(base::Value record, const std::string& mediaType, const std::string& filePath,
                        const std::optional<base::URL>& fileURL);
    // The same for an older form's report (VelkAgentManagerLegacy.cpp).
    void submitLegacyFeedback(const std::shared_ptr<LegacyFormView>& form, base::Value record,
                              const std::string& mediaType, const std::string& filePath);
    // The end of a successful report: the thank-you view, then its taps or its automatic close.
    void showThankYouView();
    void bindThankYouActions();
    void presentSurvey();
    void closeThankYouView();

private:
    // Closes the thank-you view `shown`; the form its report came from closes with it.
    void closeThankYouView(const std::shared_ptr<ViewThanks>& shown,
                           const std::shared_ptr<FeedbackFormViewController>& reportForm);
    // The configuration reply, on the network's queue; readies the button's fonts for `fontsOwner` (the main
    // thread), then hops to the main queue.
    void handleConfigResponse(bool success, base::Value reply, bool isCustomButton,
                              std::shared_ptr<ui::Window> keyWindow, bool isDarkTheme, Completion completion,
                              std::thread::id fontsOwner, const std::string& fontFamily, double scale);
    // Applies a configuration reply in its fixed order; the result is what the host's completion gets.
    bool applyAgentConfiguration(base::Value reply, bool isCustomButton, std::shared_ptr<ui::Window> keyWindow,
                                 bool isDarkTheme);
    // Places or restyles the button the document describes (none for a host that opens the screens itself);
    // false when the button cannot be built.
    bool showButton(const ConfigurationDocument& document, bool isCustomButton, bool isDarkTheme);
    // The button's configured title, colours and configuration; a new button gets them the same way.
    void restyleButton(const ConfigurationDocument& document, const std::string& title);
    void addButton(const ConfigurationDocument& document, const std::string& title, bool isDarkTheme);
    // The button's place by its rule, from the window's size: at the left edge, centred vertically.
    void placeButton();
    // The window changed size: the button takes its place again and the recorder overlay keeps to the right edge.
    void windowDidResize(const ui::Window& window);
    // Re-attaches the floating button to the window the manager moved to.
    void attachButton(const std::shared_ptr<ui::Window>& window);
    void registerScreenshotActions();
    // What this manager opens its screens with.
    FeedbackOpener::Context openingContext(std::shared_ptr<VelkAgentManager> self);
    // This manager as a shared pointer; none, after a console line naming the operation, for a manager the
    // host made without one (its queued work must be able to keep it alive).
    std::shared_ptr<VelkAgentManager> sharedSelf(std::string_view operation);
    // The writer failed while recording: the controls go, and the user hears why.
    void recordingFailed(const base::Error& error);
    // Removes the limit timer and the overlay; false when no overlay is up.
    bool removeRecordingControls();
    void presentRecordingAlert(const std::shared_ptr<ui::AlertController>& alert);

    // The submission's steps; each continuation hops to the main queue before it goes on.
    void compressVideo(const std::string& filePath, base::Value media, base::Value record);
    void uploadCapturedFile(std::string_view mediaType, const std::string& path, base::Value media,
                            base::Value record);
    void uploadAttachmentFile(const std::string& filePath, const std::string& mimeType, base::Value media,
                              base::Value record);
    void submitAfterFileUpload(base::Value media, const std::string& uploadAddress, base::Value record);
    void postRecord(base::Value record);
    void handleSubmitResult(bool success);
    // Removes the indicator and shows the failure alert.
    void failSubmission();
    void removeLoadingIndicator();

    std::shared_ptr<base::NotificationCenter::Token> backgroundObserver_;
    std::shared_ptr<base::NotificationCenter::Token> resizeObserver_;
};

}  // namespace velk
