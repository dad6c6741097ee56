/*
 * Tests the screenshot prompt that the agent manager opens over a feedback form. The fixture puts
 * a green window, a feedback form whose scroll view is offset to 500, and a red floating button
 * into the manager. openPrompt hides the form and button as the form's action does, asks the
 * manager for the prompt and drains the driver. The tests then tap the prompt's controls by
 * identifier and check three things: the saved snapshot file, the path handed to the form's view
 * model, and the moment the hidden views return, with time moved by loop.advance.
 */
#include <filesystem>

#include "CaptureFixture.hpp"
#include "support/HostPattern.hpp"
#include <velk/agent/CustomButtonView.hpp>
#include <velk/agent/VelkAgentManager.hpp>
#include <velk/agent/WindowSnapshot.hpp>
#include <velk/capture/ViewTakeScreenshot.hpp>
#include <velk/gfx/Image.hpp>
#include <velk/screens/FeedFormViewModel.hpp>
#include <velk/screens/FeedbackFormViewController.hpp>
#include <velk/ui/Button.hpp>
#include <velk/ui/Label.hpp>
#include <velk/ui/Screen.hpp>
#include <velk/ui/ScrollView.hpp>

namespace velk {
namespace {

using base::Value;

// dismiss is emptied so the form stays in the window, where its visibility and view model can
// still be checked after the hand-over.
class TestForm : public FeedbackFormViewController {
public:
    void dismiss() override {}
};

class ScreenshotPromptTest : public testing::CaptureFixture {
protected:
    ScreenshotPromptTest() {
        // The first test expects these two texts on the prompt's labels and take button; the
        // branding test clears them.
        AppManager::shared().localization = {{"velk_take_screenshot_title", "Take screenshot"},
                                             {"velk_back_button_title", "Back"}};
        // Green is the host colour the snapshot must show at every sampled point, so any red or
        // white pixel means an agent view leaked into it.
        window->setBackgroundColor(gfx::Color::rgba(0, 1, 0));
        manager->mainWindow = window;
        manager->detailDictionay = {{"branding", {{"branding-velk-primary-button-bg", "#3A5BD9"}}}};
        form->setFrame(window->bounds());
        form->setBackgroundColor(gfx::Color::whiteColor());
        form->addSubview(scroll);
        form->scrollViewMain = scroll;
        scroll->setContentSize({390, 2000});
        // The hand-over is expected to scroll this back to zero.
        scroll->setContentOffset({0, 500});
        window->addSubview(form);
        // The button covers points 0–40 by 400–440, so the sampled point 20,420 lies on it.
        button->setFrame({0, 400, 40, 40});
        button->setBackgroundColor(gfx::Color::rgba(1, 0, 0));
        window->addSubview(button);
        manager->feedbackFormViewController = form;
        manager->customButtonView = button;
    }

    ~ScreenshotPromptTest() override {
        manager->mainWindow.reset();
        manager->customButtonView.reset();
    }

    // What the form's screenshot action does before it opens the prompt.
    void openPrompt() {
        form->setHidden(true);
        button->setHidden(true);
        manager->showTakeScreenshotView();
        driver.runUntilIdle();
    }
    // Yields false when no control carries the identifier, so ASSERT_TRUE(tap(...)) fails instead
    // of dereferencing null.
    bool tap(const std::string& identifier) {
        auto control = driver.findByIdentifier(identifier);
        return control && driver.tap(*control);
    }
    // Null once the prompt has left the window, which the Back test relies on.
    std::shared_ptr<ViewTakeScreenshot> prompt() const {
        return std::dynamic_pointer_cast<ViewTakeScreenshot>(driver.findByIdentifier("velk.screenshotPrompt"));
    }
    std::string snapshotPath() const { return documents.file(WindowSnapshot::kFileName); }
    bool agentViewsShown() const { return !form->isHidden() && !button->isHidden(); }

    std::shared_ptr<VelkAgentManager> manager = std::make_shared<VelkAgentManager>();
    std::shared_ptr<TestForm> form = std::make_shared<TestForm>();
    std::shared_ptr<ui::ScrollView> scroll = std::make_shared<ui::ScrollView>(gfx::Rect{0, 0, 390, 844});
    std::shared_ptr<CustomButtonView> button = std::make_shared<CustomButtonView>();
};

TEST_F(ScreenshotPromptTest, TakeSnapshotsTheHostsWindowAloneAndHandsTheFileToTheFormASecondLater) {
    openPrompt();
    const auto shown = prompt();
    ASSERT_TRUE(shown);
    EXPECT_EQ(shown->labelTake.lock()->text(), "Take screenshot");
    EXPECT_EQ(shown->buttonTake.lock()->title(ui::ControlState::normal), "Take screenshot");
    EXPECT_EQ(shown->labelBack.lock()->text(), "Back");
    EXPECT_TRUE(shown->viewBox.lock()->isHidden());

    ASSERT_TRUE(tap("velk.screenshotPrompt.take"));
    // The capture view is already off screen once the tap returns, before any time passes.
    EXPECT_FALSE(manager->screenCaptureView->superview());
    const auto picture = gfx::Image::contentsOfFile(snapshotPath());
    ASSERT_TRUE(picture);
    // The snapshot is at scale 3, so the 390-point width gives 1170 pixels and each sampled point
    // is multiplied by 3.
    EXPECT_EQ(picture->pixelWidth(), 390 * 3);
    // Neither the dimmed prompt, the form nor the button: the host's green everywhere.
    for (gfx::Point at : {gfx::Point{195, 820}, gfx::Point{20, 420}, gfx::Point{195, 100}}) {
        const gfx::Color color = picture->colorAt(at.x * 3, at.y * 3);
        EXPECT_GT(color.green, 0.8);
        EXPECT_LT(color.red, 0.2);
    }
    // The hand-over lands at one second: at 0.9 s the views are still hidden and no path is set,
    // at 1.0 s both change.
    loop.advance(0.9);
    EXPECT_FALSE(agentViewsShown());
    EXPECT_FALSE(form->viewModel.screenShotPath());
    loop.advance(0.1);
    EXPECT_TRUE(agentViewsShown());
    EXPECT_EQ(form->viewModel.screenShotPath(), "file://" + snapshotPath());
    EXPECT_EQ(scroll->contentOffset(), (gfx::Point{0, 0}));
}

TEST_F(ScreenshotPromptTest, TheFileHoldsTheHostsOwnScreenWhereTheAgentsViewsAreNot) {
    using testing::HostPattern;
    // This test uses the screen's own scale instead of assuming 3, both for the host image and for
    // sampling.
    const double scale = ui::Screen::main().scale();
    window->setHostContent(HostPattern::image(int(390 * scale), int(844 * scale), scale));
    // The point 20,430 falls inside the button's frame, so it reads red only when the button was
    // drawn and the host's bottom-left colour otherwise; the other four points sample one quadrant
    // of the pattern each.
    const auto expectScreen = [scale](const gfx::Image& picture, bool buttonShown) {
        const struct {
            gfx::Point at;
            gfx::Color color;
        } cases[] = {{{20, 430}, buttonShown ? gfx::Color::rgba(1, 0, 0) : HostPattern::color(HostPattern::kBottomLeft)},
                     {{100, 100}, HostPattern::color(HostPattern::kTopLeft)},
                     {{300, 100}, HostPattern::color(HostPattern::kTopRight)},
                     {{100, 700}, HostPattern::color(HostPattern::kBottomLeft)},
                     {{300, 700}, HostPattern::color(HostPattern::kBottomRight)}};
        for (const auto& c : cases) {
            EXPECT_TRUE(HostPattern::near(picture.colorAt(int(c.at.x * scale), int(c.at.y * scale)), c.color))
                << c.at.x << "," << c.at.y;
        }
    };
    // The prompt's take: the agent's views hidden, the host's screen alone.
    openPrompt();
    ASSERT_TRUE(tap("velk.screenshotPrompt.take"));
    const auto taken = gfx::Image::contentsOfFile(snapshotPath());
    ASSERT_TRUE(taken);
    expectScreen(*taken, false);

    // A snapshot taken with the floating button shown (a kind whose settings ask for one) has it on top.
    loop.advance(1);
    // By now the hand-over has shown both views; hiding only the form and writing directly leaves
    // the button in the picture.
    form->setHidden(true);
    ASSERT_TRUE(WindowSnapshot::write(*window));
    const auto withButton = gfx::Image::contentsOfFile(snapshotPath());
    ASSERT_TRUE(withButton);
    expectScreen(*withButton, true);
}

TEST_F(ScreenshotPromptTest, BackClosesThePromptAndShowsTheAgentOnTheNextTurnWithoutAFile) {
    openPrompt();
    // Checks that the Back button's touch-up is wired to the manager's screenshotCancel action,
    // which is then performed directly.
    ASSERT_TRUE(prompt()->buttonCancel.lock()->actions(manager.get(), ui::ControlEvent::touchUpInside) ==
                std::vector<std::string>{"screenshotCancel"});
    manager->perform("screenshotCancel");
    EXPECT_FALSE(prompt());
    EXPECT_FALSE(agentViewsShown());
    // The prompt goes at once, but the agent's views reappear only after one more run-loop turn.
    base::RunLoop::main().runOnce();
    EXPECT_TRUE(agentViewsShown());
    // Two seconds passes the one-second hand-over, so a missing file and path mean nothing was
    // ever scheduled.
    loop.advance(2);
    EXPECT_FALSE(std::filesystem::exists(snapshotPath()));
    EXPECT_FALSE(form->viewModel.screenShotPath());
}

TEST_F(ScreenshotPromptTest, TheTopLevelBrandingColoursTheControlsAndMissingTextsLeaveThemEmpty) {
    const gfx::Color grey = gfx::Color::gray();
    // With no localization, the prompt's texts come out empty rather than as their keys.
    AppManager::shared().localization = Value::object();
    const struct {
        Value configuration;
        gfx::Color take;
    } cases[] = {
        {{{"branding", {{"branding-velk-primary-button-bg", "#FF0000"}}}}, gfx::Color::rgba(1, 0, 0)},
        // The look-and-feel level's branding shapes the prompt but its colour does not show.
        {{{"widgetLookAndFeel", {{"branding", {{"branding-velk-primary-button-bg", "#FF0000"}}}}}}, grey},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.configuration.dump());
        // Each case reopens the prompt, and tapping Back then draining closes it before the next
        // case.
        manager->detailDictionay = c.configuration;
        openPrompt();
        const auto shown = prompt();
        ASSERT_TRUE(shown);
        EXPECT_EQ(shown->viewTake.lock()->backgroundColor(), c.take);
        EXPECT_EQ(shown->viewCancel.lock()->layer().borderColor, c.take);
        EXPECT_EQ(shown->labelBack.lock()->textColor(), c.take);
        EXPECT_EQ(shown->labelTake.lock()->text(), "");
        EXPECT_EQ(shown->buttonTake.lock()->title(ui::ControlState::normal), "");
        ASSERT_TRUE(tap("velk.screenshotPrompt.back"));
        driver.runUntilIdle();
    }
}

TEST_F(ScreenshotPromptTest, ASnapshotThatCannotBeSavedBringsTheAgentBackWithAnAlertAndAttachesNothing) {
    // A plain file at "blocked" makes the documents directory beneath it impossible to create, so
    // the snapshot cannot be written.
    ASSERT_TRUE(base::FileManager::defaultManager().write(documents.file("blocked"), "a file, not a folder"));
    base::FileManager::defaultManager().setDocumentsDirectory(documents.file("blocked/Documents"));
    openPrompt();
    ASSERT_TRUE(tap("velk.screenshotPrompt.take"));
    driver.runUntilIdle();
    EXPECT_TRUE(agentViewsShown());
    const auto alert = driver.presentedAlert();
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->message(), "The screenshot could not be saved, so nothing was attached.");
    // Past the hand-over delay, the failed save still leaves the form without a path.
    loop.advance(2);
    EXPECT_FALSE(form->viewModel.screenShotPath());
}

}  // namespace
}  // namespace velk
