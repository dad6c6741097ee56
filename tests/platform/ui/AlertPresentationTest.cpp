/*
 * Tests alert presentation through a view controller hosted in a key, visible window, with a
 * testing Driver that taps alert buttons and advances the fixture's clock. Each test builds alerts
 * with the fixture's helper, presents them from the root controller and checks the presenting and
 * presented links, the button titles and which handlers ran. The shared log records every handler
 * call in order, so a test can tell whether a handler ran before or after the alert was dismissed.
 * It also covers refused presentations, which leave only a console message.
 */
#include <gtest/gtest.h>

#include "support/ConsoleCapture.hpp"
#include "support/MainLoopFixture.hpp"
#include <velk/ui/AlertController.hpp>
#include <velk/ui/Button.hpp>
#include <velk/ui/Window.hpp>
#include <velk/ui/testing/Driver.hpp>

using namespace velk;

namespace {

// Each test gets a fresh window, root controller, driver and log. SetUp must run before any
// presentation, because presenting from a controller outside a window is refused, as the second
// test shows.
class AlertPresentation : public velk::testing::MainLoopFixture {
protected:
    std::shared_ptr<ui::Window> window = std::make_shared<ui::Window>(gfx::Rect{0, 0, 390, 844});
    std::shared_ptr<ui::ViewController> root = std::make_shared<ui::ViewController>();
    // The driver reads the main loop's clock, so driver.advance moves transitions forward in step
    // with the fixture's loop.
    ui::testing::Driver driver{window, loop.clock()};
    std::vector<std::string> log;

    void SetUp() override {
        window->setRootViewController(root);
        window->makeKeyAndVisible();
    }
    // Actions are added in the order destructive, cancel, default. The tests depend on this order
    // for the expected titles and for actions()[0] being "Delete". Every handler appends its own
    // title to the log.
    std::shared_ptr<ui::AlertController> alert(std::optional<std::string> title, ui::AlertController::Style style) {
        auto a = std::make_shared<ui::AlertController>(std::move(title), "Message", style);
        a->addAction(std::make_shared<ui::AlertAction>("Delete", ui::AlertAction::Style::destructive,
                                                       [this](ui::AlertAction& x) { log.push_back(x.title()); }));
        a->addAction(std::make_shared<ui::AlertAction>("Cancel", ui::AlertAction::Style::cancel,
                                                       [this](ui::AlertAction& x) { log.push_back(x.title()); }));
        a->addAction(std::make_shared<ui::AlertAction>("OK", ui::AlertAction::Style::defaultStyle,
                                                       [this](ui::AlertAction& x) { log.push_back(x.title()); }));
        return a;
    }
};

TEST_F(AlertPresentation, TappingAnActionDismissesThenRunsItsHandler) {
    // Both styles must behave the same way, so the log is cleared at the start of each pass.
    for (auto style : {ui::AlertController::Style::alert, ui::AlertController::Style::actionSheet}) {
        log.clear();
        auto a = alert(std::string(), style);  // an empty title, not an absent one
        bool presented = false;
        // The presentation is animated, so the completion does not run until kTransitionDuration
        // has passed on the driver's clock.
        root->present(a, true, [&] { presented = true; });
        EXPECT_EQ(root->presentedViewController(), a);
        EXPECT_EQ(a->presentingViewController(), root);
        EXPECT_EQ(a->title(), std::optional<std::string>(""));
        driver.advance(ui::ViewController::kTransitionDuration);
        EXPECT_TRUE(presented);
        EXPECT_EQ(driver.presentedAlert(), a);
        EXPECT_EQ(driver.alertActionTitles(), (std::vector<std::string>{"Delete", "Cancel", "OK"}));

        // Tapping starts an animated dismissal. The alert stops being the driver's presented alert
        // at once, but the handler runs only after the transition ends.
        EXPECT_TRUE(driver.tap(*a->buttonFor(*a->actions()[0])));
        EXPECT_TRUE(log.empty());  // the handler waits for the alert to be gone
        EXPECT_EQ(driver.presentedAlert(), nullptr);
        driver.advance(ui::ViewController::kTransitionDuration);
        EXPECT_EQ(log, std::vector<std::string>{"Delete"});
        EXPECT_EQ(root->presentedViewController(), nullptr);
        EXPECT_FALSE(a->view()->window());

        // Without animation, tapping "Cancel" dismisses the alert and runs its handler in the same
        // call, with no advance needed. A second tap finds no alert and returns false.
        root->present(alert(std::nullopt, style), false);
        EXPECT_TRUE(driver.tapAlertAction("Cancel"));
        EXPECT_EQ(log, (std::vector<std::string>{"Delete", "Cancel"}));
        EXPECT_FALSE(driver.tapAlertAction("Cancel"));
    }
}

// A controller that is already presenting refuses a second presentation and only logs it. The
// refused alert never loads its view and never gets a presenting controller.
TEST_F(AlertPresentation, PresentingWhilePresentingOrOutsideAWindowDoesNothing) {
    velk::testing::ConsoleCapture console;
    auto first = alert("First", ui::AlertController::Style::alert);
    auto second = alert("Second", ui::AlertController::Style::alert);
    root->present(first, false);
    root->present(second, false);
    EXPECT_EQ(root->presentedViewController(), first);
    EXPECT_EQ(second->presentingViewController(), nullptr);
    EXPECT_FALSE(second->isViewLoaded());
    EXPECT_TRUE(console.contains("which is already presenting AlertController"));

    // The presented controller may present in turn; dismissing the bottom one takes both away.
    first->present(second, false);
    EXPECT_EQ(first->presentedViewController(), second);
    // Dismissing from the root removes the whole chain, root then first then second, in one call.
    root->dismiss(false);
    EXPECT_EQ(root->presentedViewController(), nullptr);
    EXPECT_EQ(first->presentedViewController(), nullptr);
    EXPECT_FALSE(second->view()->window());

    // This controller was never placed in a window, so present does nothing apart from the console
    // warning.
    auto detached = std::make_shared<ui::ViewController>();
    detached->present(alert("x", ui::AlertController::Style::alert), false);
    EXPECT_EQ(detached->presentedViewController(), nullptr);
    EXPECT_TRUE(console.contains("not in the window hierarchy"));
}

}  // namespace
