#pragma once
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <velk/base/Export.hpp>
#include <velk/base/RunLoop.hpp>
#include <velk/base/URL.hpp>

namespace velk::ui {

class Window;

// The running application: its windows, the key window, opening addresses through the host, and the
// background/foreground notifications. Lays out every window at the end of each run-loop turn and tells those
// that may have changed to post their needs-display notification.
class VELK_EXPORT Application {
public:
    enum class State { active, inactive, background };
    // Opens an address for the application; true when something handled it.
    using URLOpener = std::function<bool(const base::URL&)>;

    static constexpr const char* kDidEnterBackgroundNotification = "ApplicationDidEnterBackgroundNotification";
    static constexpr const char* kWillEnterForegroundNotification = "ApplicationWillEnterForegroundNotification";
    static constexpr const char* kDidBecomeActiveNotification = "ApplicationDidBecomeActiveNotification";
    // The address of the application's own settings page.
    static constexpr const char* kOpenSettingsURLString = "app-settings:";

    static Application& shared();

    // Live windows in the order they were made.
    std::vector<std::shared_ptr<Window>> windows() const;
    std::shared_ptr<Window> keyWindow() const;

    // The host decides what opening an address means (a browser, its settings page...).
    void setURLOpener(URLOpener opener);
    bool canOpenURL(const base::URL& url) const;
    // Asks the host's opener on the main run loop; the completion gets its answer (false without one).
    void open(const base::URL& url, std::function<void(bool)> completion = {});

    State applicationState() const { return state_; }
    // Moves to the background and posts kDidEnterBackgroundNotification; nothing when already there.
    void enterBackground();
    // Back from the background: kWillEnterForegroundNotification, then kDidBecomeActiveNotification; nothing
    // when not in the background.
    void enterForeground();

    // Windows register themselves for their lifetime.
    void registerWindow(Window* window);
    void unregisterWindow(Window* window);
    void setKeyWindow(Window* window);

private:
    Application();
    void layoutWindows();

    std::vector<Window*> windows_;
    Window* keyWindow_ = nullptr;
    URLOpener opener_;
    State state_ = State::active;
    std::shared_ptr<base::RunLoop::TurnObserver> layoutObserver_;
    std::uint64_t workSeen_ = 0;
};

}  // namespace velk::ui
