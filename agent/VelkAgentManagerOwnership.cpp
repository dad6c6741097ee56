/*
 * Ties the manager's asynchronous work to shared ownership and frees snapshot memory once the
 * feedback screens close. sharedSelf gives callers a strong reference to capture in callbacks.
 * When the manager is not owned by a std::shared_ptr, it logs an error and returns null, and
 * callers then stop.
 */
#include <velk/agent/VelkAgentManager.hpp>

#include <string>

#include <velk/agent/WindowSnapshot.hpp>
#include <velk/base/Console.hpp>
#include <velk/base/RunLoop.hpp>
#include <velk/screens/FeedbackFormViewController.hpp>
#include <velk/screens/FeedbackView.hpp>

namespace velk {

std::shared_ptr<VelkAgentManager> VelkAgentManager::sharedSelf(std::string_view operation) {
    if (auto self = std::static_pointer_cast<VelkAgentManager>(weak_from_this().lock())) {
        return self;
    }
    base::console().error("VelkAgentManager: " + std::string(operation) +
                          " needs a manager held by a std::shared_ptr (std::make_shared<VelkAgentManager>()); "
                          "nothing was done");
    return nullptr;
}

void VelkAgentManager::releaseClosedScreen(const ui::View& screen) {
    // Screens are matched by address, so a screen that is neither of the two held ones changes
    // nothing.
    if (feedbackFormViewController.get() == &screen) {
        feedbackFormViewController.reset();
    }
    if (feedbackView.get() == &screen) {
        feedbackView.reset();
    }
    // Snapshot memory is released only when neither feedback screen remains.
    if (!feedbackView && !feedbackFormViewController) {
        // Next turn: the closed screen, held until this one ends, has let its pictures go by then.
        base::RunLoop::main().async([] { WindowSnapshot::releaseMemory(); });
    }
}

}  // namespace velk
