/*
 * Checks that a VelkAgentManager built on the stack, rather than through std::shared_ptr, refuses
 * its entry points. Start-up answers false later on the main queue, and every other call only
 * writes a "needs" console line. Neither kind of call sends a configuration or record request to
 * the server.
 */
#include "AgentFixture.hpp"

namespace velk {
namespace {

using devserver::Route;

class HostMadeManagerTest : public testing::AgentFixture {};

// A manager the host made itself, outside a shared pointer, fails its start-up cleanly.
TEST_F(HostMadeManagerTest, OutsideASharedPointerItsCallsFailCleanly) {
    VelkAgentManager host;
    testing::Calls<bool> calls;
    host.updateAgentDetail(window, false, true, "org-1", "prod-1", "2.0", server.baseURL(), devserver::kSampleAPIKey,
                           "Inter", "en", calls.callback());
    // A count of zero straight after the call shows that the failure is queued for the main loop,
    // not delivered inline.
    EXPECT_EQ(calls.count(), 0u) << "the completion comes later, on the main queue";
    ASSERT_TRUE(waitForCall(calls));
    EXPECT_EQ(calls.count(), 1u);
    EXPECT_FALSE(std::get<0>(calls.last()));
    EXPECT_TRUE(calls.lastOnMainThread());
    EXPECT_TRUE(consoleShows("VelkAgentManager: updateAgentDetail needs a manager held by a std::shared_ptr"));
    EXPECT_TRUE(server.requests(Route::configuration).empty());

    host.mainWindow = window;
    host.openFeedbackInfo();
    host.submitFeedback(base::Value{{"feedbackType", "FEEDBACK"}}, "", "", std::nullopt);
    host.switchWindow(makeWindow());
    for (const char* operation : {"openFeedbackInfo", "submitFeedback", "switchWindow"}) {
        EXPECT_TRUE(consoleShows(std::string("VelkAgentManager: ") + operation + " needs")) << operation;
    }
    EXPECT_TRUE(server.requests(Route::record).empty());
    // The window is detached again before the stack manager goes out of scope.
    host.mainWindow.reset();
}

}  // namespace
}  // namespace velk
