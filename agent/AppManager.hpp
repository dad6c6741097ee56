#pragma once
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <velk/agent/RemoteLog.hpp>
#include <velk/agent/TempTokenResponseModel.hpp>
#include <velk/base/Object.hpp>
#include <velk/base/URL.hpp>
#include <velk/base/Value.hpp>
#include <velk/gfx/Image.hpp>
#include <velk/net/URLRequest.hpp>

namespace velk::ui {
class AlertController;
class Window;
}  // namespace velk::ui

namespace velk {

class VelkAgentManager;

// The agent's client of the feedback server and the remote logger, and the home of the values the
// whole agent shares. One per process. Every completion runs exactly once, on the network session's
// callback queue (the image download's success on the main queue).
class AppManager : public base::Object {
public:
    using ConfigBlock = std::function<void(bool success, base::Value reply)>;
    using TempTokenCompletion =
        std::function<void(std::optional<TempTokenResponseModel> reply, std::string outcome, bool success)>;
    using TextBlock = std::function<void(bool success, std::string text)>;
    using ImageCompletion = std::function<void(bool success, std::string outcome, std::optional<gfx::Image> image)>;

    // Made on first use, from any thread; never released.
    static AppManager& shared();

    std::string className() const override { return "AppManager"; }

    const std::shared_ptr<VelkAgentManager> velkAgentManager;
    // The host's font family and language, and the server's text table; main queue only.
    std::optional<std::string> fontName = std::string();
    std::string languageCode;
    base::Value localization = base::Value::object();

    // GET "<urlString>version=..&orgId=..&prodId=..&lang=.." with the API key, 40-second time-out.
    // Success only for a 2xx reply whose body is a JSON object.
    void fetchGetAgentInfo(const std::string& urlString, const std::string& orgId, const std::string& prodId,
                           const std::string& apiKey, const std::string& version, const std::string& languageCode,
                           ConfigBlock block);
    // The configuration GET as it is sent.
    static net::URLRequest configurationRequest(const std::string& urlString, const std::string& orgId,
                                                const std::string& prodId, const std::string& apiKey,
                                                const std::string& version, const std::string& languageCode);

    static constexpr std::string_view kTempTokenPath = "/feedback/api/temptoken";
    // The upload-token request's body as it is sent.
    static base::Value tempTokenParameters(const std::string& fileType, const std::string& fileName,
                                           const std::string& orgId, const std::string& prodId,
                                           const std::string& version);
    // POST "<end point>/feedback/api/temptoken": an upload address and token for a captured file.
    void requestTempToken(const std::string& fileType, const std::string& fileName, const std::string& urlString,
                          const std::string& orgId, const std::string& prodId, const std::string& version,
                          TempTokenCompletion completion);

    // POST "<end point>/feedback/api/post-media": the signed upload address of a picked file, made of the
    // reply's "url" (less the agent's end point) and "fields"."key". `fileURL` is not sent.
    void fetchPostAgentInfo(const std::string& fileType, const std::string& fileName, const std::string& urlString,
                            const std::string& orgId, const std::string& prodId, const std::string& apiKey,
                            const std::string& version, const std::optional<base::URL>& fileURL, TextBlock block);

    // PUT the local file at the file address `videoUrl` to the signed address `urlString`; 200 and 201 succeed.
    // `params` and `fileName` are accepted for the callers' sake and not used.
    void uploadMediaFile(const base::Value& params, const std::string& videoUrl, const std::string& urlString,
                         const std::string& fileType, const std::string& fileName, TextBlock block);

    // POST the report record to "<end point>/feedback/api/db"; a 2xx reply succeeds with its body. Either way
    // a log entry with the masked record is buffered and the log is sent from the main queue.
    void fetchPostSubmitFeedback(const base::Value& param, const std::string& urlString, const std::string& apiKey,
                                 TextBlock block);

    // A one-button alert (empty title, the text table's "velk_ok_button_title") presented by the window's root
    // controller. Callable from any queue: the alert is made on the main queue, later.
    void showAlert(const std::string& message, std::shared_ptr<ui::Window> window);
    // That alert, for a caller that presents it itself (main queue).
    std::shared_ptr<ui::AlertController> okAlert(const std::string& message) const;
    // The microphone alert: "Settings" opens the application's settings page, the other button closes it.
    // Main queue only; shown at once.
    void showPermissionAlert(const std::string& message, const std::shared_ptr<ui::Window>& window);

    // GET an http(s) image address (the server's logo) and decode it.
    void downloadImage(const std::string& urlString, ImageCompletion completion);

    // Sends the whole log buffer to the remote logger; runs on the main queue.
    void sendLogs();
    // A copy of the log buffer.
    std::vector<base::Value> logArray() const;
    // The logger's scheme and host (tests and the demo point it at a local server).
    void setLoggerBaseURL(std::string baseURL);
    std::string loggerURL() const;

private:
    AppManager();

    RemoteLog remoteLog_;
};

}  // namespace velk
