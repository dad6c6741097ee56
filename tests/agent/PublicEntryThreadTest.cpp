#include <gtest/gtest.h>

#include <functional>
#include <thread>

#include "AgentFixture.hpp"
#include <velk/agent/Manager.hpp>
#include <velk/ui/Window.hpp>

namespace velk::testing {
namespace {

using devserver::Route;

class PublicEntryThreadTest : public AgentFixture {
protected:
    VelkAgentManager& shared() { return *app().velkAgentManager; }

    // Runs `call` on a thread of the host's other than the main one.
    static void offMain(const std::function<void()>& call) { std::thread(call).join(); }
};

// A host that calls in from a worker thread gets a console line and no change, in every build, rather than
// a race on the agent's views and fields.
TEST_F(PublicEntryThreadTest, ACallOffTheMainThreadIsRefusedWithAConsoleLineAndChangesNothing) {
    start(shared(), window);
    shared().email = "ada@example.com";
    const auto other = makeWindow();
    const auto requestsBefore = server.requests().size();
    Manager facade;
    const struct {
        const char* operation;
        std::function<void()> call;
    } cases[] = {
        {"hideChatButton", [&] { facade.hideChatButton(); }},
        {"hide", [] { VelkAgentManager::hide(); }},
        {"updateEmail", [&] { facade.updateEmail("eve@example.com"); }},
        {"switchWindow", [&] { facade.updateWindow(other); }},
        {"openFeedbackInfo", [&] { shared().openFeedbackInfo(); }},
        {"open", [] { VelkAgentManager::open(VelkAgentManager::VelkModule::BUGS); }},
        {"close", [] { VelkAgentManager::close(); }},
        {"submitFeedback", [&] { shared().submitFeedback(base::Value{{"userName", "eve@example.com"}}, "", "", std::nullopt); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.operation);
        offMain(c.call);
        base::RunLoop::main().runUntilIdle();
        EXPECT_TRUE(consoleShows(std::string(c.operation) + " was called off the main thread and did nothing"));
    }
    EXPECT_FALSE(shared().customButtonView->isHidden());
    EXPECT_EQ(shared().email, "ada@example.com");
    EXPECT_EQ(shared().mainWindow, window);
    EXPECT_EQ(shared().feedbackFormViewController, nullptr);
    EXPECT_EQ(shared().feedbackView, nullptr);
    EXPECT_EQ(server.requests().size(), requestsBefore) << "nothing was sent";

    // A start-up from a worker still answers its completion, on the main queue, with false.
    Calls<bool> calls;
    offMain([&] {
        facade.updateAgentDetail(other, false, true, "org-1", "prod-1", "2.0", server.baseURL(),
                                 devserver::kSampleAPIKey, "Inter", "en", calls.callback());
    });
    EXPECT_EQ(calls.count(), 0u);
    base::RunLoop::main().runUntilIdle();
    ASSERT_EQ(calls.count(), 1u);
    EXPECT_FALSE(std::get<0>(calls.last()));
    EXPECT_EQ(shared().mainWindow, window);
    EXPECT_TRUE(consoleShows("updateAgentDetail was called off the main thread and did nothing"));
}

}  // namespace
}  // namespace velk::testing
