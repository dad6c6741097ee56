/*
 * Is the host's thin facade, with no state of its own, and every call goes to the one
 * VelkAgentManager that AppManager holds. Showing, hiding and setting the email first pass the
 * main-thread check and are skipped when it fails. Opening the feedback view is posted to the main
 * run loop instead. The start-up and window-switch calls are forwarded directly, because the
 * shared manager checks the thread itself.
 */
#include <velk/agent/Manager.hpp>

#include <velk/agent/AppManager.hpp>
#include <velk/agent/CustomButtonView.hpp>
#include <velk/base/Console.hpp>
#include <velk/base/MainThreadChecker.hpp>
#include <velk/base/RunLoop.hpp>
#include <velk/net/URLSession.hpp>
#include <velk/ui/Window.hpp>

namespace velk {
namespace {

// Every entry reaches the manager through this line. It dereferences without a check, so
// AppManager must already hold a manager.
VelkAgentManager& sharedManager() { return *AppManager::shared().velkAgentManager; }

// Has no effect while the shared manager holds no floating button.
void setChatButtonHidden(bool hidden) {
    if (const auto& button = sharedManager().customButtonView) {
        button->setHidden(hidden);
    }
}

}  // namespace

Manager::Manager() {
    // The registered names let a target-action sender call these methods by name. The spelling
    // must match exactly what a host passes.
    registerAction("showChatButton", [this](const std::shared_ptr<base::Object>&) { showChatButton(); });
    registerAction("hideChatButton", [this](const std::shared_ptr<base::Object>&) { hideChatButton(); });
    registerAction("openvelkFeedbBackView", [this](const std::shared_ptr<base::Object>&) { openvelkFeedbBackView(); });
}

void Manager::updateAgentDetail(std::shared_ptr<ui::Window> keyWindow, bool isDarkTheme, bool isCustomButton,
                                const std::string& ordId, const std::string& prodId,
                                const std::string& productVersion, const std::string& endPoint,
                                const std::string& apiKey, const std::string& fontName,
                                const std::string& languageCode, VelkAgentManager::Completion completion) {
    // Start-up waits first of all for its configuration request: the network's threads wake meanwhile, which on a
    // virtual machine takes a good part of a millisecond.
    net::URLSession::shared().expectTask();
    // This line is printed on every start-up call, before forwarding.
    base::console().print("updateAgentDetail --------");
    // The shared manager checks the thread itself, and still answers the completion.
    sharedManager().updateAgentDetail(std::move(keyWindow), isDarkTheme, isCustomButton, ordId, prodId,
                                      productVersion, endPoint, apiKey, fontName, languageCode,
                                      std::move(completion));
}

void Manager::showChatButton() {
    // The button changes only when publicEntry accepts the call for this entry name.
    if (base::MainThreadChecker::publicEntry("showChatButton")) setChatButtonHidden(false);
}

void Manager::hideChatButton() {
    if (base::MainThreadChecker::publicEntry("hideChatButton")) setChatButtonHidden(true);
}

void Manager::openvelkFeedbBackView() {
    // Posted rather than run inline, so a host may call this from any thread. The form or chooser
    // opens on a later turn of the main loop.
    base::RunLoop::main().async([] { sharedManager().openFeedbackInfo(); });
}

// Unlike the entries above, this forwards with no thread check of its own.
void Manager::updateWindow(std::shared_ptr<ui::Window> window) { sharedManager().switchWindow(std::move(window)); }

void Manager::updateEmail(const std::string& email) {
    // Only the stored email changes, and nothing already on screen is updated here.
    if (base::MainThreadChecker::publicEntry("updateEmail")) sharedManager().email = email;
}

}  // namespace velk
