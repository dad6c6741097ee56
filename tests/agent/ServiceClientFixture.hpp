#pragma once
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <tuple>
#include <vector>

#include <velk/agent/AppManager.hpp>
#include <velk/agent/VelkAgentManager.hpp>
#include <velk/base/RunLoop.hpp>
#include "devserver/DevServer.hpp"
#include <velk/net/URLSession.hpp>
#include "support/ConsoleCapture.hpp"
#include "support/MainLoopFixture.hpp"
#include "support/TempDir.hpp"

namespace velk::testing {

// Every call of a completion, with its arguments, from whatever thread it came.
template <class... Args>
class Calls {
public:
    std::function<void(Args...)> callback() {
        return [state = state_](Args... args) {
            std::lock_guard lock(state->mutex);
            state->calls.emplace_back(std::move(args)...);
            state->onMainThread.push_back(base::RunLoop::main().isMainThread());
        };
    }
    std::size_t count() const {
        std::lock_guard lock(state_->mutex);
        return state_->calls.size();
    }
    std::tuple<Args...> last() const {
        std::lock_guard lock(state_->mutex);
        return state_->calls.back();
    }
    bool lastOnMainThread() const {
        std::lock_guard lock(state_->mutex);
        return state_->onMainThread.back();
    }

private:
    struct State {
        mutable std::mutex mutex;
        std::vector<std::tuple<Args...>> calls;
        std::vector<bool> onMainThread;
    };
    std::shared_ptr<State> state_ = std::make_shared<State>();
};

// The service client against a local feedback server on loopback, with the console captured and the
// main loop on a manual clock. AppManager is process-wide, so each test starts with an empty log buffer.
class ServiceClientFixture : public MainLoopFixture {
protected:
    static constexpr double kWaitSeconds = 20;

    void SetUp() override {
        ASSERT_TRUE(server.start()) << server.errorMessage();
        app().setLoggerBaseURL(server.baseURL());
        VelkAgentManager& manager = *app().velkAgentManager;
        manager.stringEndPoint = server.baseURL();
        manager.stringOrgId = "org-1";
        manager.stringProId = "prod-1";
        manager.stringVersion = "2.0";
        manager.stringApiKey = devserver::kSampleAPIKey;
        drainLog();
    }

    void TearDown() override { drainLog(); }

    static AppManager& app() { return AppManager::shared(); }

    // Turns the main loop until the condition holds; the network is real, so the bound is wall time.
    static bool waitUntil(const std::function<bool()>& condition) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(kWaitSeconds);
        while (!condition()) {
            if (std::chrono::steady_clock::now() > end) {
                return false;
            }
            base::RunLoop::main().runOnce(0.002);
        }
        return true;
    }

    // Waits for the first call, then lets the session's queue finish so that a second call would show.
    template <class... Args>
    static bool waitForCall(const Calls<Args...>& calls) {
        const bool called = waitUntil([&] { return calls.count() > 0; });
        net::URLSession::shared().callbackQueue().sync([] {});
        return called;
    }

    // Waits for a completion that should be called exactly once.
    template <class... Args>
    static void expectOneCall(const Calls<Args...>& calls) {
        EXPECT_TRUE(waitForCall(calls));
        EXPECT_EQ(calls.count(), 1u);
    }

    // The arguments of that one call; empty ones when it never came, so the test fails without a crash.
    template <class... Args>
    static std::tuple<Args...> onlyCall(const Calls<Args...>& calls) {
        expectOneCall(calls);
        return calls.count() ? calls.last() : std::tuple<Args...>{};
    }

    // Sends what is left in the log buffer and waits until the server took it, then until every log send of
    // this test has its answer: an answer still on its way would print into the next test's console, where
    // tests count the log lines.
    void drainLog() {
        if (!app().logArray().empty()) {
            server.clearFaults();
            app().sendLogs();
            EXPECT_TRUE(waitUntil([] { return app().logArray().empty(); }));
        }
        EXPECT_TRUE(waitForLogAnswers([this] { return linesStartingWith("log api calleddd"); }));
    }

    bool consoleShows(std::string_view text) const { return console.contains(text); }

    std::size_t linesStartingWith(std::string_view prefix) const {
        std::size_t count = 0;
        for (const auto& line : console.lines()) {
            count += line.rfind(prefix, 0) == 0;
        }
        return count;
    }

    // Log sends answered so far: each prints its status code, or a bare status line when no reply came.
    std::size_t logAnswers() const { return linesStartingWith("status code--") + linesStartingWith("log api status"); }

    // Waits until `sends` log sends have their answer (a status line, or none for no reply) and their
    // completions have finished on the session's queue.
    bool waitForLogAnswers(std::size_t sends) const {
        return waitForLogAnswers([sends] { return sends; });
    }
    // The same for a count that may grow while the loop turns (a send the loop had queued).
    bool waitForLogAnswers(const std::function<std::size_t()>& sends) const {
        const bool answered = waitUntil([&] { return logAnswers() >= sends(); });
        net::URLSession::shared().callbackQueue().sync([] {});
        return answered;
    }

    TempDir files;
    ConsoleCapture console;
    devserver::DevServer server;
};

}  // namespace velk::testing
