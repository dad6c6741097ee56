#pragma once
#include <memory>
#include <string>

#include "ServiceClientFixture.hpp"
#include <velk/agent/CustomButtonView.hpp>
#include <velk/agent/VelkAgentManager.hpp>
#include <velk/base/FileManager.hpp>
#include <velk/screens/FeedbackFormViewController.hpp>
#include <velk/ui/ViewController.hpp>
#include <velk/ui/Window.hpp>

namespace velk::testing {

// The agent in a host's 390 x 844 key window, against the local server, with documents in a temporary folder.
// `manager` is one the host made itself; the shared manager is reached through AppManager.
class AgentFixture : public ServiceClientFixture {
protected:
    static std::shared_ptr<ui::Window> makeWindow() {
        auto made = std::make_shared<ui::Window>(gfx::Rect{0, 0, 390, 844});
        made->setRootViewController(std::make_shared<ui::ViewController>());
        return made;
    }

    void SetUp() override {
        ServiceClientFixture::SetUp();
        base::FileManager::defaultManager().setDocumentsDirectory(files.path());
        window->makeKeyAndVisible();
    }

    void TearDown() override {
        release(*app().velkAgentManager);
        ServiceClientFixture::TearDown();
    }

    // The shared manager lives as long as the process; it lets go of this test's window and the views in it,
    // as the end of the process would.
    static void release(VelkAgentManager& who) {
        who.feedbackFormViewController.reset();
        who.feedbackView.reset();
        who.customButtonView.reset();
        who.mainWindow.reset();
    }

    // Runs a start-up of `who` and waits for its completion (and for a second call, which must not come).
    Calls<bool> start(VelkAgentManager& who, const std::shared_ptr<ui::Window>& in, bool isCustomButton = true,
                      const std::string& endPoint = {}, const std::string& fontName = "Inter") {
        Calls<bool> calls;
        who.updateAgentDetail(in, false, isCustomButton, "org-1", "prod-1", "2.0",
                              endPoint.empty() ? server.baseURL() : endPoint, devserver::kSampleAPIKey, fontName, "en",
                              calls.callback());
        EXPECT_TRUE(waitForCall(calls));
        base::RunLoop::main().runUntilIdle();
        return calls;
    }
    Calls<bool> start(const std::shared_ptr<ui::Window>& in = nullptr) { return start(*manager, in ? in : window); }

    // The sample configuration with changes at the top level.
    base::Value sampleWith(const base::Value& changes) const {
        base::Value config = devserver::DevServer::sampleConfig();
        config.update(changes);
        return config;
    }

    std::shared_ptr<ui::Window> window = makeWindow();
    std::shared_ptr<VelkAgentManager> manager = std::make_shared<VelkAgentManager>();
};

}  // namespace velk::testing
