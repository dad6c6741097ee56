/*
 * Tests that the shared Application posts a background, foreground or active notification only
 * when its state actually changes. Repeated reports of the same state from the host post nothing
 * more.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include <velk/base/NotificationCenter.hpp>
#include <velk/ui/Application.hpp>

namespace velk::ui {
namespace {

// Observers for the three notifications record each name they hear; the tokens are kept for the
// whole test.
TEST(ApplicationTest, AHostReportingOneHidingOrReturnTwiceIsHeardOnce) {
    auto& application = Application::shared();
    std::vector<std::string> heard;
    std::vector<std::shared_ptr<base::NotificationCenter::Token>> tokens;
    for (const char* name : {Application::kDidEnterBackgroundNotification,
                             Application::kWillEnterForegroundNotification, Application::kDidBecomeActiveNotification}) {
        tokens.push_back(base::NotificationCenter::defaultCenter().addObserver(
            name, [&heard](const base::Notification& notification) { heard.push_back(notification.name); }));
    }
    application.enterForeground();  // shown at start: already in the foreground
    application.enterBackground();  // minimised
    application.enterBackground();  // then hidden
    EXPECT_EQ(application.applicationState(), Application::State::background);
    application.enterForeground();  // restored
    application.enterForeground();  // then shown
    EXPECT_EQ(application.applicationState(), Application::State::active);
    // Five calls produce only three notifications: the first foreground and the repeated ones
    // change nothing, and returning posts "will enter foreground" before "did become active".
    EXPECT_EQ(heard, (std::vector<std::string>{Application::kDidEnterBackgroundNotification,
                                               Application::kWillEnterForegroundNotification,
                                               Application::kDidBecomeActiveNotification}));
}

}  // namespace
}  // namespace velk::ui
