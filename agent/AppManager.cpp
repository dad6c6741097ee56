/*
 * Implements the agent's calls to the feedback server: the configuration fetch, the upload-token
 * and signed-address requests, the file upload by PUT, the record submission and the logo
 * download, along with the alerts and the remote log the manager owns. Each request method checks
 * its address before sending. When a check fails, the completion goes through completeLater, so it
 * still runs once on the session's callback queue and never inside the caller. Replies are judged
 * through ServerReply. A record submission also appends a masked log entry and posts sendLogs to
 * the main queue. Alerts take their button titles from the shared localization table.
 */
#include <velk/agent/AppManager.hpp>

#include <utility>

#include <velk/agent/ConfigurationDocument.hpp>
#include <velk/agent/ServerReply.hpp>
#include <velk/agent/VelkAgentManager.hpp>
#include <velk/base/Console.hpp>
#include <velk/base/FileManager.hpp>
#include <velk/base/RunLoop.hpp>
#include <velk/base/Text.hpp>
#include <velk/base/UTF8.hpp>
#include <velk/net/URLSession.hpp>
#include <velk/ui/AlertController.hpp>
#include <velk/ui/Application.hpp>
#include <velk/ui/Window.hpp>

namespace velk {
namespace {

// Sent as agentType in every upload-token body.
constexpr const char* kAgentType = "IOS_FEEDBACK_AGENT";

// Completions of requests that were never sent still run once, on the session's queue like the others.
void completeLater(std::function<void()> completion) {
    // Going through the queue stops the completion from running inside the caller's own call, so a
    // request that fails early has the same timing as one that fails on the network.
    net::URLSession::shared().callbackQueue().async(std::move(completion));
}

// Some servers put their own end point before the storage's whole address; only such a prefix goes, so storage
// on the end point's own origin keeps its address.
std::string storageAddress(std::string url, const std::string& endPoint) {
    // For an end point E and a url made of E followed by an https address, E is cut off. For E
    // followed by a plain path, the remainder is not an http address, so the url is kept whole.
    if (!endPoint.empty() && url.starts_with(endPoint) && ServerReply::isHTTPAddress(url.substr(endPoint.size()))) {
        url.erase(0, endPoint.size());
    }
    return url;
}

std::string byteCount(std::uint64_t count) { return std::to_string(count) + " bytes"; }

net::URLRequest jsonRequest(const std::string& address, std::string body, const std::string* apiKey) {
    // The configuration request is the only one that shortens this 60-second time-out.
    net::URLRequest request(address, 60);
    request.httpMethod = "POST";
    request.setValue("application/json", "Content-Type");
    // A null pointer means no key header at all; the upload-token request is sent that way.
    if (apiKey) {
        request.setValue(*apiKey, "X-API-Key");
    }
    request.httpBody = std::move(body);
    return request;
}

// An alert with an empty title (not an absent one) and the message.
std::shared_ptr<ui::AlertController> messageAlert(const std::string& message) {
    return std::make_shared<ui::AlertController>(std::string(), message, ui::AlertController::Style::alert);
}

// Presented by the window's root controller; nothing without one (or while it presents something else).
void presentAlert(const std::shared_ptr<ui::AlertController>& alert, const std::shared_ptr<ui::Window>& window) {
    // The root controller is asked for only when a window exists; with no window or no root, the
    // alert is dropped without any report.
    if (auto root = window ? window->rootViewController() : nullptr) {
        root->present(alert, true);
    }
}

void openSettings() {
    const std::optional<base::URL> settings = base::URL::parse(ui::Application::kOpenSettingsURLString);
    auto& application = ui::Application::shared();
    // A missing or unopenable settings address returns without telling the user.
    if (!settings || !application.canOpenURL(*settings)) {
        return;
    }
    application.open(*settings, [](bool opened) {
        base::console().print(std::string("Settings opened: ") + (opened ? "true" : "false"));
    });
}

}  // namespace

AppManager& AppManager::shared() {
    // The instance is created on the heap and never deleted, so no destructor runs at exit. The
    // function-local static makes the first construction happen once, even when several threads
    // call at the same time.
    static AppManager* const instance = new AppManager();
    return *instance;
}

AppManager::AppManager() : velkAgentManager(std::make_shared<VelkAgentManager>()) {}

net::URLRequest AppManager::configurationRequest(const std::string& urlString, const std::string& orgId,
                                                const std::string& prodId, const std::string& apiKey,
                                                const std::string& version, const std::string& languageCode) {
    // The query is appended straight onto urlString, so the caller's string must already end in
    // '?' or '&'. Each value is percent-encoded first.
    net::URLRequest request(urlString + "version=" + base::percentEncode(version) + "&orgId=" +
                                base::percentEncode(orgId) + "&prodId=" + base::percentEncode(prodId) +
                                "&lang=" + base::percentEncode(languageCode),
                            60);
    request.httpMethod = "GET";
    request.setValue("application/json", "Content-Type");
    request.setValue(apiKey, "X-API-Key");
    // This replaces the 60 seconds passed to the constructor, so 40 seconds is the time-out in
    // effect.
    request.timeoutInterval = 40;
    return request;
}

void AppManager::fetchGetAgentInfo(const std::string& urlString, const std::string& orgId, const std::string& prodId,
                                   const std::string& apiKey, const std::string& version,
                                   const std::string& languageCode, ConfigBlock block) {
    net::URLRequest request = configurationRequest(urlString, orgId, prodId, apiKey, version, languageCode);
    base::console().print(request.url);
    // A string the URL parser rejects never reaches the session; the failure is delivered later,
    // with an empty object.
    if (!base::URL::parse(request.url)) {
        base::console().error("Invalid configuration address");
        completeLater([block] { block(false, base::Value::object()); });
        return;
    }
    auto task = net::URLSession::shared().dataTask(
        std::move(request), [block](std::optional<base::Data> data, std::optional<net::HTTPURLResponse> response,
                                    std::optional<base::Error> error) {
            // successBody gives a body only for a usable reply. Every other path also hands block
            // an object, so block's second argument is always a JSON object.
            const std::optional<base::Data> body = ServerReply::successBody(data, response, error);
            if (!body) {
                block(false, base::Value::object());
                return;
            }
            base::Error parseError;
            std::optional<base::Value> reply = base::parseJSON(*body, &parseError);
            // A valid JSON array or number is rejected too, because callers read the reply as a
            // dictionary.
            if (!reply || !reply->is_object()) {
                base::console().error("Error parsing JSON: " +
                                      (reply ? std::string("the reply is not an object") : parseError.description));
                block(false, base::Value::object());
                return;
            }
            block(true, std::move(*reply));
        });
    task->resume();
}

base::Value AppManager::tempTokenParameters(const std::string& fileType, const std::string& fileName,
                                            const std::string& orgId, const std::string& prodId,
                                            const std::string& version) {
    return {{"fileType", fileType}, {"fileName", fileName}, {"orgId", orgId},
            {"prodId", prodId},     {"version", version},   {"agentType", kAgentType}};
}

void AppManager::requestTempToken(const std::string& fileType, const std::string& fileName,
                                  const std::string& urlString, const std::string& orgId, const std::string& prodId,
                                  const std::string& version, TempTokenCompletion completion) {
    auto& console = base::console();
    // Unlike the other methods, this one accepts a null completion and simply skips it.
    const auto fail = [completion] {
        if (completion) {
            completeLater([completion] { completion(std::nullopt, "Failed", false); });
        }
    };
    const base::Value parameters = tempTokenParameters(fileType, fileName, orgId, prodId, version);
    const std::string address = urlString + std::string(kTempTokenPath);
    if (!base::URL::parse(address)) {
        console.error("Invalid upload-token address: " + address);
        fail();
        return;
    }
    console.print([&] { return "param--------" + base::describeJSON(parameters); });
    std::optional<std::string> body = base::writeJSON(parameters);
    if (!body) {
        console.error("failed--------1");
        fail();
        return;
    }
    // This request carries no API key header, unlike post-media and db.
    auto task = net::URLSession::shared().dataTask(
        jsonRequest(address, std::move(*body), nullptr),
        [completion](std::optional<base::Data> data, std::optional<net::HTTPURLResponse> response,
                     std::optional<base::Error> error) {
            // Transport errors, bad statuses and decoding failures all end as an empty optional,
            // so the outcome is "Success" exactly when a model was decoded.
            std::optional<TempTokenResponseModel> model =
                ServerReply::decoded<TempTokenResponseModel>(data, response, error);
            if (completion) {
                const bool success = model.has_value();
                completion(std::move(model), success ? "Success" : "Failed", success);
            }
        });
    task->resume();
}

void AppManager::fetchPostAgentInfo(const std::string& fileType, const std::string& fileName,
                                    const std::string& urlString, const std::string& orgId, const std::string& prodId,
                                    const std::string& apiKey, const std::string& version,
                                    const std::optional<base::URL>& /*fileURL*/, TextBlock block) {
    auto& console = base::console();
    const auto fail = [block] { completeLater([block] { block(false, std::string()); }); };
    const base::Value parameters{
        {"fileType", fileType}, {"fileName", fileName}, {"orgId", orgId}, {"prodId", prodId}, {"version", version}};
    const std::string address = urlString + "/feedback/api/post-media";
    if (!base::URL::parse(address)) {
        console.error("Invalid signed-address address: " + address);
        fail();
        return;
    }
    console.print([&] { return base::describeJSON(parameters); });
    std::optional<std::string> body = base::writeJSON(parameters);
    if (!body) {
        fail();
        return;
    }
    // The end point as it is now: the reply arrives on another queue.
    const std::string endPoint = velkAgentManager->stringEndPoint;
    auto task = net::URLSession::shared().dataTask(
        jsonRequest(address, std::move(*body), &apiKey),
        [block, endPoint](std::optional<base::Data> data, std::optional<net::HTTPURLResponse> response,
                          std::optional<base::Error> error) {
            auto& console = base::console();
            const std::optional<base::Data> replyBody = ServerReply::successBody(data, response, error);
            if (!replyBody) {
                block(false, std::string());
                return;
            }
            base::Error parseError;
            const std::optional<base::Value> reply = base::parseJSON(*replyBody, &parseError);
            if (!reply) {
                console.error("Error parsing JSON: " + parseError.description);
                block(false, std::string());
                return;
            }
            if (!reply->is_object()) {
                console.error("Invalid JSON structure");
                block(false, std::string());
                return;
            }
            console.print([&] { return "JSON Response: " + base::describeJSON(*reply); });
            // A missing "url" or "fields"."key" comes back as textOr's fallback, so the
            // isHTTPAddress check below is what rejects an incomplete reply. For example, a
            // storage address ending in '/' and a key of a/b.mp4 are joined with nothing in
            // between.
            const std::string storage = storageAddress(base::textOr(*reply, "url"), endPoint);
            const std::string key = base::textOr(base::dictOr(*reply, "fields"), "key");
            const std::string uploadAddress = storage + key;
            console.print("--------" + storage);
            console.print("urlstring--------" + uploadAddress);
            if (!ServerReply::isHTTPAddress(uploadAddress)) {
                console.error("The reply names no http or https upload address");
                block(false, std::string());
                return;
            }
            block(true, uploadAddress);
        });
    task->resume();
}

void AppManager::uploadMediaFile(const base::Value& /*params*/, const std::string& videoUrl,
                                 const std::string& urlString, const std::string& fileType,
                                 const std::string& /*fileName*/, TextBlock block) {
    auto& console = base::console();
    const auto fail = [block] { completeLater([block] { block(false, std::string()); }); };
    const std::optional<base::URL> file = base::URL::parse(videoUrl);
    // Only a local file address is uploaded; any other scheme fails before anything reaches the
    // network.
    if (!file || !file->isFileURL()) {
        console.print("videoUrl");
        console.error("Invalid file URL");
        fail();
        return;
    }
    const std::optional<base::URL> target = base::URL::parse(urlString);
    if (!target || !target->isHTTP()) {
        console.error("Invalid upload address: only http and https addresses are accepted");
        fail();
        return;
    }
    base::Error readError;
    // Only looked at here; the network's worker opens it, so a file that is slow to open never blocks this thread.
    const std::optional<std::uint64_t> size =
        base::FileManager::defaultManager().regularFileSize(file->path(), &readError);
    // A file whose size cannot be read fails here, with the file manager's message.
    if (!size) {
        console.error("Unable to load video data: " + readError.description);
        fail();
        return;
    }
    console.print([&] { return "videodata1--------" + file->absoluteString(); });
    console.print([&] { return "videodata--------" + byteCount(*size); });

    net::URLRequest request(urlString, 60);
    request.httpMethod = "PUT";
    // The caller's file type is sent as the Content-Type header.
    request.setValue(fileType, "Content-Type");
    auto task = net::URLSession::shared().uploadTask(
        std::move(request), *file, [block](std::optional<base::Data> data, std::optional<net::HTTPURLResponse> response,
                std::optional<base::Error> error) {
            auto& console = base::console();
            // A transport error is reported before any status is looked at.
            if (error) {
                console.error("Upload failed: " + error->description);
                block(false, std::string());
                return;
            }
            if (!response) {
                console.error("Invalid response");
                block(false, std::string());
                return;
            }
            const base::Data body = data.value_or(base::Data());
            // A body that is not valid UTF-8 is passed to block as empty text, even when the
            // upload succeeded.
            const bool readable = base::UTF8::isValid(body);
            // Only 200 and 201 count as success, so other 2xx statuses such as 204 fail here.
            if (response->statusCode == 200 || response->statusCode == 201) {
                console.print("Upload succeeded");
                block(true, readable ? body : std::string());
                return;
            }
            console.error("Upload failed with status code: " + std::to_string(response->statusCode));
            if (readable) {
                console.print("Response: " + body);
            }
            block(false, std::string());
        });
    task->resume();
}

void AppManager::fetchPostSubmitFeedback(const base::Value& param, const std::string& urlString,
                                         const std::string& apiKey, TextBlock block) {
    auto& console = base::console();
    const auto fail = [block] { completeLater([block] { block(false, std::string()); }); };
    const std::string address = urlString + "/feedback/api/db";
    if (!base::URL::parse(address)) {
        console.error("Invalid record address: " + address);
        fail();
        return;
    }
    // Only the masked copy is ever shown or logged; written out once, and only for a console that shows it.
    base::Value masked = RemoteLog::maskUserName(param);
    std::string shown = console.isEnabled() ? base::describeJSON(masked) : std::string();
    console.print("record------------" + shown);
    console.print("request--------POST " + address);
    console.print("httpBody--------" + shown);
    // The server receives the unmasked record; only the console and the log entry see the masked
    // copy.
    std::optional<std::string> body = base::writeJSON(param);
    if (!body) {
        console.error("The record cannot be written as JSON");
        fail();
        return;
    }
    // The identity as it is now: the reply arrives on another queue.
    const RemoteLog::Identity identity{velkAgentManager->stringOrgId, velkAgentManager->stringProId,
                                       velkAgentManager->stringVersion};
    net::URLRequest request = jsonRequest(address, std::move(*body), &apiKey);
    // A server that stored the record and then dropped the connection must not get it twice.
    request.sendsAtMostOnce = true;
    auto task = net::URLSession::shared().dataTask(
        std::move(request),
        [this, block, masked = std::move(masked), shown = std::move(shown), identity](
            std::optional<base::Data> data, std::optional<net::HTTPURLResponse> response,
            std::optional<base::Error> error) {
            auto& console = base::console();
            const std::optional<base::Data> reply = ServerReply::successBody(data, response, error);
            const bool success = reply.has_value();
            // An entry is made for failures too, with its success set to false.
            base::Value entry = RemoteLog::makeEntry(success, identity, masked);
            if (success) {
                console.print([&] { return shown.empty() ? base::describeJSON(masked) : shown; });
                console.print([&] { return base::describeJSON(entry); });
            }
            remoteLog_.append(std::move(entry));
            // The send is posted to the main queue, not run on the callback queue.
            base::RunLoop::main().async([this] { sendLogs(); });
            // On success the reply body goes through UTF8::repaired before block gets it; on
            // failure block gets empty text.
            block(success, success ? base::UTF8::repaired(*reply) : std::string());
        });
    task->resume();
}

void AppManager::downloadImage(const std::string& urlString, ImageCompletion completion) {
    auto& console = base::console();
    // Failures call completion on the session's callback queue, either directly or through
    // completeLater; only success moves to the main queue.
    const auto failNow = [completion] { completion(false, "Failed", std::nullopt); };
    const std::optional<base::URL> address = base::URL::parse(urlString);
    if (!address || !address->isHTTP()) {
        console.error("Error downloading image: not an http or https address: " + urlString);
        completeLater(failNow);
        return;
    }
    auto task = net::URLSession::shared().dataTask(
        net::URLRequest(urlString), [completion, failNow, urlString](std::optional<base::Data> data,
                                                                     std::optional<net::HTTPURLResponse>,
                                                                     std::optional<base::Error> error) {
            auto& console = base::console();
            if (error) {
                console.error("Error downloading image: " + error->description);
                failNow();
                return;
            }
            // The HTTP status is never checked, so a body that decodes counts as success whatever
            // the status; an empty body fails.
            if (!data || data->empty()) {
                console.error("icon failed--------------");
                failNow();
                return;
            }
            std::optional<gfx::Image> image = gfx::Image::decode(*data);
            if (!image) {
                console.print(urlString);
                console.error("icon failed--------------");
                failNow();
                return;
            }
            // Only success is delivered on the main queue, with the decoded image moved into the
            // task.
            base::RunLoop::main().async([completion, image = std::move(*image)] {
                base::console().print("icon success--------------");
                completion(true, "Success", image);
            });
        });
    task->resume();
}

void AppManager::sendLogs() { remoteLog_.send(); }

std::vector<base::Value> AppManager::logArray() const { return remoteLog_.entries(); }

void AppManager::showAlert(const std::string& message, std::shared_ptr<ui::Window> window) {
    // The alert is both made and presented on the main queue, so the caller may be on any queue.
    base::RunLoop::main().async(
        [this, message, window = std::move(window)] { presentAlert(okAlert(message), window); });
}

std::shared_ptr<ui::AlertController> AppManager::okAlert(const std::string& message) const {
    auto alert = messageAlert(message);
    alert->addAction(std::make_shared<ui::AlertAction>(
        ConfigurationDocument::localizedText(localization, "velk_ok_button_title"),
        ui::AlertAction::Style::defaultStyle));
    return alert;
}

void AppManager::showPermissionAlert(const std::string& message, const std::shared_ptr<ui::Window>& window) {
    auto alert = messageAlert(message);
    alert->addAction(std::make_shared<ui::AlertAction>(
        ConfigurationDocument::localizedText(localization, "velk_recording_permission_alert_settings_title"),
        ui::AlertAction::Style::defaultStyle, [](ui::AlertAction&) { openSettings(); }));
    alert->addAction(std::make_shared<ui::AlertAction>(
        ConfigurationDocument::localizedText(localization, "cancel_button_title"),
        ui::AlertAction::Style::defaultStyle));
    presentAlert(alert, window);
}

void AppManager::setLoggerBaseURL(std::string baseURL) { remoteLog_.setBaseURL(std::move(baseURL)); }

std::string AppManager::loggerURL() const { return remoteLog_.address(); }

}  // namespace velk
