#pragma once
#include <memory>
#include <string>

#include <velk/agent/VelkAgentManager.hpp>
#include <velk/base/Export.hpp>

namespace velk::ui {
class Window;
}

namespace velk {

// The host's facade: every operation acts on the agent's one shared manager. Stateless; make and drop freely.
class VELK_EXPORT Manager : public base::Object {
public:
    // Host setting kept for the process; the agent itself does not read it.
    static inline bool isFooterStickyEnabled = true;

    Manager();
    std::string className() const override { return "Manager"; }

    // Starts the shared manager (see VelkAgentManager::updateAgentDetail); the completion is passed on.
    virtual void updateAgentDetail(std::shared_ptr<ui::Window> keyWindow, bool isDarkTheme, bool isCustomButton,
                                   const std::string& ordId, const std::string& prodId,
                                   const std::string& productVersion, const std::string& endPoint,
                                   const std::string& apiKey, const std::string& fontName,
                                   const std::string& languageCode, VelkAgentManager::Completion completion);
    // Show or hide the shared manager's floating button itself (not the recording overlay).
    virtual void showChatButton();
    virtual void hideChatButton();
    // Opens the form or the chooser, from the main queue.
    virtual void openvelkFeedbBackView();
    virtual void updateWindow(std::shared_ptr<ui::Window> window);
    virtual void updateEmail(const std::string& email);
};

}  // namespace velk
