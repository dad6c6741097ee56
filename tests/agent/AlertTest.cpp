/*
 * Tests the agent's two alerts in a key window whose root controller presents them. The message
 * alert is put on the main queue and shows one button from the text table. The permission alert is
 * shown at once, with a Settings button that opens the app-settings page and a Cancel button.
 */
#include <thread>

#include <velk/agent/AppManager.hpp>
#include <velk/base/URL.hpp>
#include "support/ConsoleCapture.hpp"
#include "support/MainLoopFixture.hpp"
#include <velk/ui/AlertController.hpp>
#include <velk/ui/Application.hpp>
#include <velk/ui/Window.hpp>
#include <velk/ui/testing/Driver.hpp>

namespace velk {
namespace {

using base::Value;

// The agent's alerts in a key window whose root controller presents them.
class AlertTest : public testing::MainLoopFixture {
protected:
    // The three texts the alerts take their button titles from.
    void SetUp() override {
        window->setRootViewController(root);
        window->makeKeyAndVisible();
        app().localization = Value{{"velk_ok_button_title", "OK"},
                                   {"velk_recording_permission_alert_settings_title", "Settings"},
                                   {"cancel_button_title", "Cancel"}};
    }
    // Resets the shared text table and removes the URL opener, so a later test neither sees these
    // titles nor opens addresses through this test's list.
    void TearDown() override {
        app().localization = Value::object();
        ui::Application::shared().setURLOpener({});
    }
    static AppManager& app() { return AppManager::shared(); }

    std::shared_ptr<ui::Window> window = std::make_shared<ui::Window>(gfx::Rect{0, 0, 390, 844});
    std::shared_ptr<ui::ViewController> root = std::make_shared<ui::ViewController>();
    // The driver taps and steps the fixture's clock through this window.
    ui::testing::Driver driver{window, loop.clock()};
    testing::ConsoleCapture console;
};

TEST_F(AlertTest, TheMessageAlertComesOnTheMainQueueWithOneButton) {
    // Called from another thread and joined: the alert waits on the main queue, so nothing is
    // presented yet.
    std::thread([this] { app().showAlert("Please write a comment.", window); }).join();
    EXPECT_EQ(root->presentedViewController(), nullptr);  // nothing until the main queue turns
    driver.runUntilIdle();
    const auto alert = driver.presentedAlert();
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->title(), std::optional<std::string>(""));
    EXPECT_EQ(alert->message(), std::optional<std::string>("Please write a comment."));
    EXPECT_EQ(alert->preferredStyle(), ui::AlertController::Style::alert);
    ASSERT_EQ(alert->actions().size(), 1u);
    EXPECT_EQ(alert->actions()[0]->style(), ui::AlertAction::Style::defaultStyle);
    EXPECT_TRUE(driver.tapAlertAction("OK"));
    EXPECT_EQ(driver.presentedAlert(), nullptr);
}

TEST_F(AlertTest, AnEmptyTextTableStillGivesATappableButton) {
    app().localization = Value::object();
    app().showAlert("Something went wrong.", window);
    driver.runUntilIdle();
    // With no title in the table the button's title is empty, yet tapping it still dismisses the
    // alert.
    EXPECT_EQ(driver.alertActionTitles(), std::vector<std::string>{""});
    EXPECT_TRUE(driver.tapAlertAction(""));
    EXPECT_EQ(driver.presentedAlert(), nullptr);
}

// A window without a root controller, or no window at all, shows nothing. While one alert is up, a
// second for the same root is dropped, not queued.
TEST_F(AlertTest, NoRootOrABusyRootShowsNothing) {
    auto bare = std::make_shared<ui::Window>(gfx::Rect{0, 0, 390, 844});
    app().showAlert("First", bare);
    app().showAlert("First", nullptr);
    driver.runUntilIdle();
    EXPECT_TRUE(bare->subviews().empty());

    app().showAlert("First", window);
    app().showAlert("Second", window);
    driver.runUntilIdle();
    ASSERT_TRUE(driver.presentedAlert());
    EXPECT_EQ(driver.presentedAlert()->message(), std::optional<std::string>("First"));
    EXPECT_TRUE(driver.tapAlertAction("OK"));
    EXPECT_EQ(driver.presentedAlert(), nullptr);
}

TEST_F(AlertTest, ThePermissionAlertOpensTheSettingsPage) {
    std::vector<std::string> opened;
    ui::Application::shared().setURLOpener([&opened](const base::URL& url) {
        opened.push_back(url.absoluteString());
        return true;
    });
    app().showPermissionAlert("Microphone access is off.", window);
    const auto alert = std::dynamic_pointer_cast<ui::AlertController>(root->presentedViewController());
    ASSERT_TRUE(alert);  // at once, without a hop
    EXPECT_EQ(alert->title(), std::optional<std::string>(""));
    ASSERT_EQ(alert->actions().size(), 2u);
    EXPECT_EQ(alert->actions()[0]->title(), "Settings");
    EXPECT_EQ(alert->actions()[1]->title(), "Cancel");
    EXPECT_EQ(alert->actions()[1]->style(), ui::AlertAction::Style::defaultStyle);

    EXPECT_TRUE(driver.tapAlertAction("Settings"));
    driver.runUntilIdle();
    ASSERT_EQ(opened.size(), 1u);
    // Tapping Settings opens one address with the app-settings scheme and logs whether it opened.
    EXPECT_EQ(base::URL::parse(opened[0])->scheme(), "app-settings");
    EXPECT_TRUE(console.contains("Settings opened: true"));

    app().showPermissionAlert("Microphone access is off.", window);
    EXPECT_TRUE(driver.tapAlertAction("Cancel"));
    driver.runUntilIdle();
    // Cancel dismisses without opening anything: the list still holds only the first address.
    EXPECT_EQ(opened.size(), 1u);
}

}  // namespace
}  // namespace velk
