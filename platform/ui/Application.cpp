#include <velk/ui/Application.hpp>

#include <algorithm>

#include <velk/base/NotificationCenter.hpp>
#include <velk/base/PageWarmup.hpp>
#include <velk/net/URLSession.hpp>
#include <velk/ui/Window.hpp>

namespace velk::ui {

Application& Application::shared() {
    base::RunLoop::main();  // made first, so it outlives the layout observer below
    static Application application;
    return application;
}

Application::Application() = default;

void Application::layoutWindows() {
    const std::uint64_t workRun = base::RunLoop::main().workRun();
    const bool turnRanWork = workRun != workSeen_;
    workSeen_ = workRun;
    // The turn that serves a frame has cleared it; the windows ask for the next one.
    const bool frameDue = !base::RunLoop::main().isFrameRequested();
    for (const auto& window : windows()) {
        window->layoutIfNeeded();
        window->displayIfNeeded(turnRanWork, frameDue);
    }
}

std::vector<std::shared_ptr<Window>> Application::windows() const {
    std::vector<std::shared_ptr<Window>> live;
    for (Window* w : windows_)
        if (auto shared = std::static_pointer_cast<Window>(w->sharedView())) live.push_back(shared);
    return live;
}

std::shared_ptr<Window> Application::keyWindow() const {
    return keyWindow_ ? std::static_pointer_cast<Window>(keyWindow_->sharedView()) : nullptr;
}

void Application::registerWindow(Window* window) {
    windows_.push_back(window);
    // Armed anew with each window, as a reset of the main loop drops its observers.
    layoutObserver_ = base::RunLoop::main().addTurnObserver([this] { layoutWindows(); });
}

void Application::unregisterWindow(Window* window) {
    std::erase(windows_, window);
    if (keyWindow_ == window) keyWindow_ = nullptr;
}

void Application::setKeyWindow(Window* window) {
    // The network comes up with the app's first window, as a phone's does before an app asks for anything: the
    // session's worker sets up the HTTP client and its TLS libraries (milliseconds) on its own thread meanwhile,
    // not in the first request. So does this library's code, read in on a thread of its own, as a phone has its
    // frameworks in memory: the host's first calls into it take no page faults on the main thread.
    if (window && !keyWindow_) {
        net::URLSession::shared();
        base::PageWarmup::thisLibraryOnce();
    }
    keyWindow_ = window;
}

void Application::setURLOpener(URLOpener opener) { opener_ = std::move(opener); }

bool Application::canOpenURL(const base::URL& url) const { return opener_ && !url.scheme().empty(); }

void Application::open(const base::URL& url, std::function<void(bool)> completion) {
    base::RunLoop::main().async([this, url, completion = std::move(completion)] {
        bool opened = canOpenURL(url) && opener_(url);
        if (completion) completion(opened);
    });
}

void Application::enterBackground() {
    // A host may report one hiding twice (minimised, then hidden).
    if (state_ == State::background) return;
    state_ = State::background;
    base::NotificationCenter::defaultCenter().post(kDidEnterBackgroundNotification);
}

void Application::enterForeground() {
    if (state_ != State::background) return;
    state_ = State::inactive;
    base::NotificationCenter::defaultCenter().post(kWillEnterForegroundNotification);
    state_ = State::active;
    base::NotificationCenter::defaultCenter().post(kDidBecomeActiveNotification);
}

}  // namespace velk::ui
