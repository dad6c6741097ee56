/*
 * Sends a feedback report, then shows the thank-you screen and an optional survey. submitFeedback
 * covers the window with a loading indicator and routes the report by media type. A video is
 * compressed and then uploaded with a temporary token, and an image or audio file is uploaded the
 * same way. A plain file first gets an upload address and is then uploaded. Each route ends in
 * postRecord, with the file's address stored in feedbackMedia. Network replies hop back to the
 * main run loop before touching the manager, and a failure removes the indicator and shows an
 * error alert. After a successful post, timed steps show the thanks and then bind its buttons or
 * close it, each checking that this thanks view is still the current one.
 */
#include <velk/agent/VelkAgentManager.hpp>

#include <array>
#include <utility>

#include <velk/agent/AppManager.hpp>
#include <velk/agent/CustomButtonView.hpp>
#include <velk/agent/MimeType.hpp>
#include <velk/agent/ViewHelpers.hpp>
#include <velk/agent/WindowSnapshot.hpp>
#include <velk/base/Console.hpp>
#include <velk/base/FileManager.hpp>
#include <velk/base/MainThreadChecker.hpp>
#include <velk/base/RunLoop.hpp>
#include <velk/base/UUID.hpp>
#include <velk/legacy/LegacyFormView.hpp>
#include <velk/media/ExportSession.hpp>
#include <velk/screens/FeedbackFormViewController.hpp>
#include <velk/screens/FeedbackView.hpp>
#include <velk/screens/ViewLoadingIndicator.hpp>
#include <velk/screens/ViewThanks.hpp>
#include <velk/survey/SurveyViewConfiguration.hpp>
#include <velk/survey/SurveyViewController.hpp>
#include <velk/ui/InterfaceFileError.hpp>
#include <velk/ui/ViewController.hpp>
#include <velk/ui/Window.hpp>

namespace velk {
namespace {

// The thanks appear 0.1 s after the result. The second timer waits 2.0 − 0.1 = 1.9 s more, so the
// buttons are bound, or the view closed, 2 s after the result.
constexpr double kThanksDelay = 0.1;
constexpr double kThanksActionsDelay = 2.0;
constexpr double kCloseAfterSurveyDelay = 1.0;
constexpr const char* kCompressedVideoName = "compressed_video.mp4";
constexpr const char* kCompressionErrorDomain = "CompressionError";

// A captured file's upload: its media word, what it is sent as, and its upload name around a new UUID.
struct CaptureRoute {
    std::string_view mediaType;
    std::string_view mimeType;
    std::string_view namePrefix;
    std::string_view nameSuffix;

    // A fresh UUID is used on each call, so two uploads of the same type get distinct names, such
    // as velk_image_ followed by the UUID and .jpg.
    std::string uploadName() const {
        return std::string(namePrefix) + base::UUID().uuidString() + std::string(nameSuffix);
    }
};

// Looked up by media word. Upload callbacks keep references into this table, which stay valid
// because the table has static storage.
constexpr std::array<CaptureRoute, 3> kCaptureRoutes{{
    {"video", "video/mp4", "velk_video_", ".mp4"},
    {"image", "image/jpg", "velk_image_", ".jpg"},
    {"audio", "audio/mp3", "velk_audio_", ".mp3"},
}};

const CaptureRoute& captureRoute(std::string_view mediaType) {
    for (const CaptureRoute& route : kCaptureRoutes) {
        if (route.mediaType == mediaType) {
            return route;
        }
    }
    // An unknown media word falls back to the video entry.
    return kCaptureRoutes.front();
}

base::Error compressionError(int code, std::string description) {
    return base::Error{kCompressionErrorDomain, code, std::move(description)};
}

// The export's end as the pipeline reports it: the output on success, else the reason.
std::optional<base::Error> exportOutcome(const media::ExportSession& session) {
    // Error codes: -1 means no session (set in compressVideo), -2 a failure without details, -3 a
    // cancelled export and -4 any other status.
    switch (session.status()) {
        case media::ExportSession::Status::completed: return std::nullopt;
        case media::ExportSession::Status::cancelled: return compressionError(-3, "Export was cancelled.");
        case media::ExportSession::Status::failed:
            return session.error().value_or(compressionError(-2, "Export failed with no error information."));
        default: return compressionError(-4, "Export session failed with unknown status.");
    }
}

// A file-system path or a file address text, as a file address text.
std::string fileAddressText(const std::string& pathOrAddress) {
    // Text that already parses as a file address is kept as given. Anything else is treated as a
    // path and converted.
    const std::optional<base::URL> parsed = base::URL::parse(pathOrAddress);
    return parsed && parsed->isFileURL() ? pathOrAddress : base::URL::fileURL(pathOrAddress).absoluteString();
}

template <class T>
std::shared_ptr<T> loadAgentView() {
    // Returns null on a broken interface file, so callers can go on without the view.
    try {
        return ui::View::loadFromNib<T>();
    } catch (const ui::InterfaceFileError& error) {
        base::console().error(std::string("An agent view could not be built: ") + error.what());
        return nullptr;
    }
}

void coverWindow(ui::View& view, const std::shared_ptr<ui::Window>& window) {
    const gfx::Rect frame = window->frame();
    view.setFrame({0, 0, frame.width(), frame.height()});
    view.setAutoresizingMask(ui::kFlexibleWidth | ui::kFlexibleHeight);
}

}  // namespace

void VelkAgentManager::submitFeedback(base::Value record, const std::string& mediaType, const std::string& filePath,
                                      const std::optional<base::URL>& fileURL) {
    // Calls made off the main thread are turned away before any state changes.
    if (!base::MainThreadChecker::publicEntry("submitFeedback")) {
        return;
    }
    auto manager = sharedSelf("submitFeedback");
    if (!manager) {
        failSubmission();  // the report is not sent: the user hears so, and the form keeps what was typed
        return;
    }
    // The sender's name is kept for the survey that may follow.
    email = base::textOr(record, "userName");
    // Cleared so that a legacy form from an earlier report does not pick up this report's thanks.
    legacySubmissionForm.reset();
    // An earlier indicator leaves first, so nothing is left over the host's window.
    removeLoadingIndicator();
    viewLoadingIndicator = loadAgentView<ViewLoadingIndicator>();
    if (viewLoadingIndicator && mainWindow) {
        coverWindow(*viewLoadingIndicator, mainWindow);
        mainWindow->addSubview(viewLoadingIndicator);
    }
    // All three media slots start empty, and each upload path fills only its own slot.
    record["inputSource"] = "feedback";
    base::Value media = base::Value::object();
    for (const char* key : {"video", "file", "audio"}) {
        media[key] = "";
    }
    if (mediaType == "video") {
        compressVideo(filePath, std::move(media), std::move(record));
    } else if (mediaType == "image" || mediaType == "audio") {
        WindowSnapshot::waitForWrites();  // a screenshot taken at the form's opening may still be on its way to the file
        uploadCapturedFile(mediaType, filePath, std::move(media), std::move(record));
    } else if (mediaType == "file") {
        // A plain file is named from a new UUID plus its own extension, and it needs an upload
        // address before it can be sent.
        const std::string extension = attachmentFileType(filePath);
        const std::string mimeTypeText = mimeType(filePath);
        const std::string uploadName = "velk_attachment_" + base::UUID().uuidString() + "." + extension;
        AppManager::shared().fetchPostAgentInfo(
            mimeTypeText, uploadName, stringEndPoint, stringOrgId, stringProId, stringApiKey, stringVersion, fileURL,
            [manager, filePath, mimeTypeText, media = std::move(media), record = std::move(record)](
                bool success, std::string uploadAddress) mutable {
                // The reply may arrive off the main thread, so the manager is touched only on the
                // main run loop.
                base::RunLoop::main().async([manager, success, uploadAddress = std::move(uploadAddress), filePath,
                                             mimeTypeText, media = std::move(media),
                                             record = std::move(record)]() mutable {
                    if (!success) {
                        manager->failSubmission();
                        return;
                    }
                    // Stored on the manager because uploadAttachmentFile reads the address from
                    // stringUploadUrl.
                    manager->stringUploadUrl = std::move(uploadAddress);
                    manager->uploadAttachmentFile(filePath, mimeTypeText, std::move(media), std::move(record));
                });
            });
    } else {
        // Any other media word, including an empty one, posts the record with no feedbackMedia
        // entry.
        postRecord(std::move(record));
    }
}

void VelkAgentManager::compressVideo(const std::string& filePath, base::Value media, base::Value record) {
    const double started = base::RunLoop::main().clock().now();
    // There is one fixed output name, so each compression replaces the previous file.
    const std::string output = base::FileManager::defaultManager().documentsDirectory() + "/" + kCompressedVideoName;
    auto manager = sharedSelf("compressVideo");
    if (!manager) {
        failSubmission();
        return;
    }
    // Every exit of the compression, success or failure, goes through finish. finish moves to the
    // main run loop before touching the manager.
    const auto finish = [manager, media = std::move(media), record = std::move(record)](
                            std::optional<base::Error> error, std::string compressed) {
        base::RunLoop::main().async([manager, error = std::move(error), compressed = std::move(compressed), media,
                                     record]() mutable {
            if (error) {
                base::console().error("Failed to compress video: " + error->description);
                manager->failSubmission();
                return;
            }
            manager->uploadCapturedFile("video", base::URL::fileURL(compressed).absoluteString(), std::move(media),
                                        std::move(record));
        });
    };
    std::shared_ptr<media::ExportSession> session =
        media::ExportSession::create(filePath, media::ExportPreset::mediumQuality);
    if (!session) {
        finish(compressionError(-1, "Failed to create export session."), {});
        return;
    }
    auto& files = base::FileManager::defaultManager();
    base::Error removeError;
    // A leftover output from an earlier export is removed first. If the removal fails, the
    // submission fails with the removal's error.
    if (files.fileExists(output) && !files.removeItem(output, &removeError)) {
        finish(removeError, {});
        return;
    }
    session->setOutputFileType(media::FileType::mp4);
    session->setOutputPath(output);
    session->setShouldOptimizeForNetworkUse(true);
    // The session captures itself in its completion, which keeps it alive until the export ends.
    session->exportAsynchronously([session, finish, started, output] {
        std::optional<base::Error> error = exportOutcome(*session);
        if (!error) {
            base::console().print("time taken to compress the video file is " +
                                  std::to_string(base::RunLoop::main().sharedClock()->now() - started));
        }
        finish(std::move(error), output);
    });
}

void VelkAgentManager::uploadCapturedFile(std::string_view mediaType, const std::string& path, base::Value media,
                                          base::Value record) {
    const CaptureRoute& route = captureRoute(mediaType);
    const std::string uploadName = route.uploadName();
    auto manager = sharedSelf("uploadCapturedFile");
    if (!manager) {
        failSubmission();
        return;
    }
    // First a temporary token and an upload address are requested for this name. The file is then
    // sent in a multipart upload, and the returned storage address becomes the record's media
    // entry.
    AppManager::shared().requestTempToken(
        std::string(route.mimeType), uploadName, stringEndPoint, stringOrgId, stringProId, stringVersion,
        [manager, &route, path, uploadName, media = std::move(media), record = std::move(record)](
            std::optional<TempTokenResponseModel> reply, std::string, bool success) mutable {
            base::RunLoop::main().async([manager, &route, path, uploadName, reply = std::move(reply), success,
                                         media = std::move(media), record = std::move(record)]() mutable {
                if (!success) {
                    manager->failSubmission();
                    return;
                }
                // A successful reply without a model leaves the token and address empty, and the
                // upload is still attempted.
                const std::string token = reply ? reply->token : std::string();
                const std::string address = reply ? reply->url : std::string();
                if (route.mediaType != "image") {
                    // The token is a credential: only the address goes to the console.
                    base::console().print("model------------1");
                    base::console().print(address);
                }
                manager->uploadMultipart(
                    address, token, path, uploadName, std::string(route.mimeType),
                    [manager, &route, media = std::move(media), record = std::move(record)](
                        std::optional<std::string> s3Url, std::string, bool uploaded) mutable {
                        base::RunLoop::main().async([manager, &route, s3Url = std::move(s3Url), uploaded,
                                                     media = std::move(media), record = std::move(record)]() mutable {
                            if (!uploaded || !s3Url) {
                                manager->failSubmission();
                                return;
                            }
                            if (route.mediaType != "image") {
                                base::console().print("sucess-----------" + *s3Url);
                            }
                            // Only the slot for this route's media word is set; for example, a
                            // screenshot sets media.image.
                            media[std::string(route.mediaType)] = *s3Url;
                            record["feedbackMedia"] = std::move(media);
                            manager->postRecord(std::move(record));
                        });
                    });
            });
        });
}

void VelkAgentManager::uploadAttachmentFile(const std::string& filePath, const std::string& mimeType,
                                            base::Value media, base::Value record) {
    const base::Value params{{"orgId", stringOrgId}, {"proId", stringProId}, {"version", stringVersion}};
    base::console().print([&] { return "params---------------" + base::describeJSON(params); });
    // Copied before the asynchronous call, so a later report that overwrites stringUploadUrl does
    // not change this upload.
    const std::string uploadAddress = stringUploadUrl;
    auto manager = sharedSelf("uploadAttachmentFile");
    if (!manager) {
        failSubmission();
        return;
    }
    AppManager::shared().uploadMediaFile(
        params, fileAddressText(filePath), uploadAddress, mimeType, uploadAddress,
        [manager, uploadAddress, media = std::move(media), record = std::move(record)](bool success,
                                                                                     std::string) mutable {
            base::RunLoop::main().async([manager, success, uploadAddress, media = std::move(media),
                                         record = std::move(record)]() mutable {
                // The record would name a file the server does not have.
                if (!success) {
                    manager->failSubmission();
                    return;
                }
                manager->submitAfterFileUpload(std::move(media), uploadAddress, std::move(record));
            });
        });
}

void VelkAgentManager::submitAfterFileUpload(base::Value media, const std::string& uploadAddress,
                                             base::Value record) {
    // The file slot gets the upload address fetched earlier, not anything returned by the upload
    // itself.
    media["file"] = uploadAddress;
    record["feedbackMedia"] = std::move(media);
    postRecord(std::move(record));
}

void VelkAgentManager::postRecord(base::Value record) {
    auto manager = sharedSelf("postRecord");
    if (!manager) {
        failSubmission();
        return;
    }
    // The result is handled on the main run loop.
    AppManager::shared().fetchPostSubmitFeedback(record, stringEndPoint, stringApiKey,
                                                 [manager](bool success, std::string) {
                                                     base::RunLoop::main().async([manager, success] {
                                                         manager->handleSubmitResult(success);
                                                     });
                                                 });
}

void VelkAgentManager::handleSubmitResult(bool success) {
    if (!success) {
        failSubmission();
        return;
    }
    // Without a shared owner, the delayed steps cannot hold the manager, so only the indicator is
    // removed.
    auto manager = sharedSelf("handleSubmitResult");
    if (!manager) {
        removeLoadingIndicator();
        return;
    }
    // showSurvey and the form are read now, so a change before the timers fire does not alter how
    // this report ends.
    const bool withSurvey = showSurvey;
    const std::weak_ptr<FeedbackFormViewController> reportForm = feedbackFormViewController;
    base::RunLoop::main().asyncAfter(kThanksDelay, [manager, withSurvey, reportForm] {
        manager->showThankYouView();
        // The timer acts on this report's view only: a later report's thanks may have taken its place.
        const std::weak_ptr<ViewThanks> shown = manager->viewThanks;
        base::RunLoop::main().asyncAfter(kThanksActionsDelay - kThanksDelay, [manager, withSurvey, shown, reportForm] {
            const auto view = shown.lock();
            // A missing view, or a newer thanks view in viewThanks, means this report's ending has
            // been superseded.
            if (!view || view != manager->viewThanks) {
                return;
            }
            if (withSurvey) {
                manager->bindThankYouActions();
            } else {
                manager->closeThankYouView(view, reportForm.lock());
            }
        });
    });
}

void VelkAgentManager::failSubmission() {
    // Nothing here closes or clears a form. Only the indicator goes, and an alert is shown.
    removeLoadingIndicator();
    AppManager::shared().showAlert(ConfigurationDocument::localizedText(localization, "velk_api_exception_error"),
                                   mainWindow);
}

void VelkAgentManager::removeLoadingIndicator() {
    if (viewLoadingIndicator) {
        viewLoadingIndicator->removeFromSuperview();
    }
}

void VelkAgentManager::showThankYouView() {
    removeLoadingIndicator();
    if (customButtonView) {
        customButtonView->setHidden(true);
    }
    const auto legacy = legacySubmissionForm.lock();
    legacySubmissionForm.reset();
    // The thanks message comes from the settings section of the legacy form's kind, or else of the
    // kind named by stringFeedbackType. With neither, the message is empty.
    const ConfigurationDocument::Kind* kind = ConfigurationDocument::kindForKindWord(stringFeedbackType);
    const std::string_view settingsKey = legacy ? legacy->kind().settingsKey : kind ? kind->settingsKey : "";
    const std::string message =
        settingsKey.empty()
            ? std::string()
            : base::textOr(base::dictOr(detailDictionay, settingsKey), ConfigurationDocument::kThanksMsg);
    if (feedbackFormViewController) {
        feedbackFormViewController->dismiss();
    }
    // The chooser the form was opened over would come back once the thanks go.
    if (auto chooser = feedbackView) {
        chooser->closeView();
        feedbackView.reset();
    }
    if (legacy) {
        // A sent report leaves nothing behind that a second Submit could send again.
        legacy->closeView();
    }
    // A thank-you view still waiting from an earlier report gives way to this one.
    if (viewThanks) {
        viewThanks->removeFromSuperview();
    }
    // If the view cannot be built or there is no window, the form and the chooser are already
    // closed and no thanks is shown.
    viewThanks = loadAgentView<ViewThanks>();
    if (!viewThanks || !mainWindow) {
        return;
    }
    coverWindow(*viewThanks, mainWindow);
    mainWindow->addSubview(viewThanks);
    viewThanks->detailDictionay = detailDictionay;
    viewThanks->thanksMessage = message;
    viewThanks->updateView();
    // The survey button is hidden when no survey follows.
    if (!showSurvey) {
        viewThanks->hideSurvey();
    }
}

void VelkAgentManager::bindThankYouActions() {
    if (!viewThanks) {
        return;
    }
    // The view's callbacks hold the manager weakly, since the manager holds the view. With no
    // shared owner, both taps do nothing.
    std::weak_ptr<VelkAgentManager> weakManager = sharedSelf("bindThankYouActions");
    viewThanks->skipTappedCB = [weakManager] {
        if (auto manager = weakManager.lock()) {
            manager->closeThankYouView();
        }
    };
    viewThanks->suveyButtonTapped = [weakManager] {
        if (auto manager = weakManager.lock()) {
            manager->presentSurvey();
        }
    };
}

void VelkAgentManager::presentSurvey() {
    // If setup or loading throws, the thanks close and no survey appears.
    std::shared_ptr<ui::ViewController> survey;
    try {
        survey = SurveyViewConfiguration::setup(stringApiKey, stringProId, email, stringEndPoint, stringOrgId,
                                                stringVersion);
        if (auto screen = std::dynamic_pointer_cast<SurveyViewController>(survey)) {
            screen->detailDictionay = detailDictionay;
        }
        // A broken interface file fails here, before anything is presented.
        survey->loadViewIfNeeded();
    } catch (const ui::InterfaceFileError& error) {
        base::console().error(std::string("The survey could not be shown: ") + error.what());
        closeThankYouView();
        return;
    }
    survey->setModalPresentationStyle(ui::ViewController::ModalPresentationStyle::fullScreen);
    // A found presenting controller is used first, then the window's root. With neither, the
    // survey is not shown, but the thanks still close after the delay.
    std::shared_ptr<ui::ViewController> presenter = findPresentingController();
    if (!presenter && mainWindow) {
        presenter = mainWindow->rootViewController();
    }
    if (presenter) {
        presenter->present(survey, true);
    }
    if (auto manager = sharedSelf("presentSurvey")) {
        const std::weak_ptr<ViewThanks> shown = viewThanks;
        const std::weak_ptr<FeedbackFormViewController> reportForm = feedbackFormViewController;
        // The thanks close a second after presenting, unless a newer thanks view has replaced
        // them.
        base::RunLoop::main().asyncAfter(kCloseAfterSurveyDelay, [manager, shown, reportForm] {
            if (const auto view = shown.lock(); view && view == manager->viewThanks) {
                manager->closeThankYouView(view, reportForm.lock());
            }
        });
    }
}

// Closes whichever thanks view and form are current. Used by the Skip button and by the failure
// path of presentSurvey.
void VelkAgentManager::closeThankYouView() { closeThankYouView(viewThanks, feedbackFormViewController); }

void VelkAgentManager::closeThankYouView(const std::shared_ptr<ViewThanks>& shown,
                                         const std::shared_ptr<FeedbackFormViewController>& reportForm) {
    // A form the host opened since is the user's new report: it stays, and so does the button's hiding.
    const bool newerForm = feedbackFormViewController && feedbackFormViewController != reportForm;
    // Only the report's own form is dismissed and released. For example, if the form open now is
    // the report's form, newerForm is false and that form is dismissed.
    if (!newerForm) {
        if (feedbackFormViewController) {
            feedbackFormViewController->dismiss();
        }
        feedbackFormViewController.reset();
    }
    if (shown) {
        shown->removeFromSuperview();
    }
    if (customButtonView && !newerForm) {
        customButtonView->setHidden(false);
    }
}

}  // namespace velk
