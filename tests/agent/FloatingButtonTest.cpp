/*
 * Tests the floating feedback button that VelkAgentManager puts in the host's window, and the
 * type-level calls on the shared manager. With exactly one configured kind, a tap sets
 * stringFeedbackType and writes the window snapshot without the button when that kind's settings
 * ask for it. It also keeps the button off touches for CustomButtonView::kReenableDelay. Any other
 * list, or a value that is not a list, opens the chooser instead. Further tests cover the openers
 * that snapshot with the button in view, layout after a resize, hiding and showing views by tag,
 * and moving the button to another window through Manager().updateWindow.
 */
#include <cmath>
#include <filesystem>

#include "AgentFixture.hpp"
#include <velk/agent/AppManager.hpp>
#include <velk/agent/Manager.hpp>
#include <velk/agent/WindowSnapshot.hpp>
#include <velk/gfx/Image.hpp>
#include <velk/screens/FeedbackView.hpp>
#include <velk/ui/Button.hpp>
#include <velk/ui/ScrollView.hpp>
#include <velk/ui/testing/Driver.hpp>

namespace velk {
namespace {

using base::Value;

class FloatingButtonTest : public testing::AgentFixture {
protected:
    VelkAgentManager& shared() { return *app().velkAgentManager; }

    // The shared manager started in `window` with the sample configuration changed at the top level.
    void startShared(const Value& changes = Value::object()) {
        // Clearing the kind word and the snapshot after start means each check sees only what
        // later taps and calls do.
        server.setConfig(sampleWith(changes));
        ASSERT_TRUE(std::get<0>(start(shared(), window).last()));
        shared().stringFeedbackType.clear();
        std::filesystem::remove(snapshotPath());
    }

    std::string snapshotPath() const { return files.file(WindowSnapshot::kFileName); }
    bool snapshotWritten() const { return std::filesystem::exists(snapshotPath()); }

    // The recording overlay as the capture screens put it in the window.
    std::shared_ptr<ui::View> addOverlay(ui::Window& in) {
        auto overlay = std::make_shared<ui::View>(gfx::Rect{0, 0, 390, 100});
        overlay->setTag(VelkAgentManager::kRecorderTag);
        in.addSubview(overlay);
        return overlay;
    }

    ui::testing::Driver driver{window, loop.clock()};
};

TEST_F(FloatingButtonTest, ATapOnASingleKindTakesTheSnapshotWithoutTheButtonAndWaitsASecond) {
    startShared({{"feedbackTypes", {"BUGS"}}});  // the bug settings ask for the snapshot
    // A green window shows whether the button was drawn into the picture: the pixel under the
    // button stays green only if it was left out.
    window->setBackgroundColor(gfx::Color::rgba(0, 1, 0));
    const auto view = shared().customButtonView;
    const auto button = view->buttonFeedback.lock();

    ASSERT_TRUE(driver.tap(*button));
    EXPECT_EQ(shared().stringFeedbackType, "reportBug");
    ASSERT_TRUE(snapshotWritten());
    EXPECT_FALSE(view->isHidden());
    const auto picture = gfx::Image::contentsOfFile(snapshotPath());
    ASSERT_TRUE(picture);
    // The picture is at scale 3, so the 390-point window is 1170 pixels wide.
    EXPECT_EQ(picture->pixelWidth(), 390 * 3);
    // Where the button stands, the picture shows the host's window.
    const gfx::Color underButton = picture->colorAt(12 * 3, 422 * 3);
    EXPECT_LT(underButton.blue, 0.2);
    EXPECT_GT(underButton.green, 0.8);

    // The button takes no touches right after the tap, so the second tap is refused and writes no
    // snapshot.
    EXPECT_FALSE(button->isUserInteractionEnabled());
    std::filesystem::remove(snapshotPath());
    EXPECT_FALSE(driver.tap(*button));  // a second tap within the second opens nothing
    EXPECT_FALSE(snapshotWritten());
    // After kReenableDelay the button takes touches again, but the open form lies in front of it,
    // so the form is closed before the tap that proves it.
    driver.advance(CustomButtonView::kReenableDelay);
    EXPECT_TRUE(button->isUserInteractionEnabled());
    VelkAgentManager::close();  // the form covers the window until it closes
    EXPECT_TRUE(driver.tap(*button));
    EXPECT_TRUE(snapshotWritten());
}

TEST_F(FloatingButtonTest, ATapTakesNoSnapshotWhenTheKindDoesNotAskForIt) {
    startShared({{"feedbackTypes", {"FEATURE_REQUEST"}}});
    const auto button = shared().customButtonView->buttonFeedback.lock();
    ASSERT_TRUE(driver.tap(*button));
    EXPECT_EQ(shared().stringFeedbackType, "featureFeedback");
    EXPECT_FALSE(snapshotWritten());
}

TEST_F(FloatingButtonTest, SeveralKindsOpenTheChooserAndTheButtonStaysLive) {
    // Two kinds, an empty list and a bare string in place of a list all open the chooser. In each
    // case the button stays enabled, no kind word is set and no snapshot is written.
    for (const Value& types : {Value{"FEEDBACK", "BUGS"}, Value::array(), Value("BUGS")}) {
        SCOPED_TRACE(types.dump());
        startShared({{"feedbackTypes", types}});
        const auto button = shared().customButtonView->buttonFeedback.lock();
        ASSERT_TRUE(driver.tap(*button));
        EXPECT_TRUE(button->isUserInteractionEnabled());
        EXPECT_EQ(shared().stringFeedbackType, "");
        EXPECT_FALSE(snapshotWritten());
        ASSERT_TRUE(shared().feedbackView);
        shared().feedbackView->closeView();
    }
}

TEST_F(FloatingButtonTest, AReportSentRightAfterACardTapUploadsTheWholeScreenshot) {
    startShared({{"feedbackTypes", {"FEEDBACK", "BUGS"}}});  // the bug settings ask for the snapshot
    window->setBackgroundColor(gfx::Color::rgba(0, 1, 0));
    // The earlier content at the snapshot path must be replaced by the new picture before the
    // upload reads the file.
    ASSERT_TRUE(base::FileManager::defaultManager().write(snapshotPath(), "an earlier picture"));
    ASSERT_TRUE(driver.tap(*shared().customButtonView->buttonFeedback.lock()));
    ASSERT_TRUE(shared().feedbackView);
    // openBugsForm on the chooser stands in for the tap on its bug card.
    shared().feedbackView->openBugsForm();
    const auto form = shared().feedbackFormViewController;
    ASSERT_TRUE(form && form->viewModel.screenShotPath());
    // The report is sent right away, so the upload has to carry the newly written picture rather
    // than the earlier text.
    form->viewModel.submitReport(4, "ada@example.com", "Crash", "It broke", "prod-1", "org-1", "2.0",
                                 app().velkAgentManager, {}, window, 10, false);
    ASSERT_TRUE(waitUntil([&] { return !server.records().empty(); }));

    const auto uploads = server.requests(devserver::Route::multipartUpload);  // part() points into it
    ASSERT_EQ(uploads.size(), 1u);
    const auto* sent = uploads[0].part("file");
    ASSERT_NE(sent, nullptr);
    // The uploaded part equals the file on disk byte for byte. It decodes as a 1170-pixel-wide
    // picture whose pixel under the button is green.
    EXPECT_EQ(sent->content, base::FileManager::defaultManager().contents(snapshotPath()).value_or(""));
    const auto picture = gfx::Image::decode(sent->content);
    ASSERT_TRUE(picture);
    EXPECT_EQ(picture->pixelWidth(), 390 * 3);
    EXPECT_GT(picture->colorAt(12 * 3, 422 * 3).green, 0.8);  // the host's screen, without the chooser or the button
    VelkAgentManager::close();
}

TEST_F(FloatingButtonTest, TheManagersOpenersAttachTheSnapshotWithTheButtonInIt) {
    // Before any configuration there is no window to open in.
    shared().openFeedbackInfo();
    VelkAgentManager::open(VelkAgentManager::VelkModule::BUGS);
    EXPECT_FALSE(snapshotWritten());

    startShared({{"feedbackTypes", {"FEEDBACK"}}});
    window->setBackgroundColor(gfx::Color::rgba(0, 1, 0));
    // openFeedbackInfo with one FEEDBACK kind sets the word "feedback" and writes the snapshot.
    // Unlike the tap, the button's blue shows in it.
    shared().openFeedbackInfo();
    EXPECT_EQ(shared().stringFeedbackType, "feedback");
    ASSERT_TRUE(snapshotWritten());
    const gfx::Color underButton = gfx::Image::contentsOfFile(snapshotPath())->colorAt(12 * 3, 422 * 3);
    EXPECT_GT(underButton.blue, 0.6);  // the button's own blue

    // An unknown kind opens a general form and leaves the kind word as it was.
    startShared({{"feedbackTypes", {"SURVEY"}}});
    // Presetting the word shows that an unknown kind does not overwrite it; the snapshot is still
    // written.
    shared().stringFeedbackType = "reportBug";
    shared().openFeedbackInfo();
    EXPECT_EQ(shared().stringFeedbackType, "reportBug");
    EXPECT_TRUE(snapshotWritten());
}

TEST_F(FloatingButtonTest, AResizeLaysShownScreensOutAgainAndPlacesTheButtonByItsRule) {
    startShared({{"feedbackTypes", {"FEEDBACK", "BUGS"}}});
    const auto view = shared().customButtonView;
    // The turned button's box, to the point: x -30 before the turn, centred on the window's height.
    auto box = [&view] {
        const gfx::Rect f = view->frame();
        return gfx::Rect{std::round(f.x()), std::round(f.y()), std::round(f.width()), std::round(f.height())};
    };
    // The 18 by 84 box at y 380 is centred on the window's height: 422 is half of 844. After the
    // resize to 500 high, 250 - 42 gives 208.
    EXPECT_EQ(box(), (gfx::Rect{3, 380, 18, 84}));
    ASSERT_TRUE(driver.tap(*view->buttonFeedback.lock()));
    driver.advance(1);

    // Resizing while the chooser is shown lays the chooser out to the new 700 by 500 frame.
    window->resize({700, 500});
    driver.runUntilIdle();
    EXPECT_EQ(box(), (gfx::Rect{3, 208, 18, 84}));
    EXPECT_EQ(shared().feedbackView->frame(), (gfx::Rect{0, 0, 700, 500}));
    const auto tile = driver.findByIdentifier("velk.chooser.bugs");
    ASSERT_TRUE(tile);
    const gfx::Rect inWindow = tile->convert(tile->bounds(), nullptr);
    // At 390 wide with the same side margins a tile would be 390 - 2·minX wide, so a wider tile
    // shows the tiles follow the window.
    EXPECT_GT(inWindow.width(), 390 - 2 * inWindow.minX()) << "the tiles widen with the window";
    EXPECT_LE(inWindow.maxX(), 700);
    shared().feedbackView->closeView();

    // The bug form is opened at 700 wide, then the window shrinks back to 390 by 844. The form and
    // its scroll view must follow, and the button must return to y 380.
    VelkAgentManager::open(VelkAgentManager::VelkModule::BUGS);
    driver.advance(1);
    window->resize({390, 844});
    driver.runUntilIdle();
    const auto form = shared().feedbackFormViewController;
    ASSERT_TRUE(form);
    EXPECT_EQ(form->frame(), (gfx::Rect{0, 0, 390, 844}));
    // Opened at 700 wide, its fields now fill the narrower container.
    EXPECT_EQ(form->scrollViewMain->frame().width(), form->scrollViewMain->superview()->bounds().width());
    EXPECT_LE(form->scrollViewMain->convert(form->scrollViewMain->bounds(), nullptr).maxX(), 390);
    EXPECT_EQ(box(), (gfx::Rect{3, 380, 18, 84}));
}

TEST_F(FloatingButtonTest, OpeningAModuleNeedsItsSettings) {
    startShared();
    // Without the "featureReqSettings" key, open does nothing: no snapshot and no kind word.
    shared().detailDictionay.erase("featureReqSettings");
    VelkAgentManager::open(VelkAgentManager::VelkModule::FEATURE_REQUEST);
    EXPECT_FALSE(snapshotWritten());
    EXPECT_EQ(shared().stringFeedbackType, "");

    shared().detailDictionay["featureReqSettings"] = nullptr;  // present, whatever its type
    // open checks only that the key exists, so a null value is enough for the form and its
    // snapshot.
    VelkAgentManager::open(VelkAgentManager::VelkModule::FEATURE_REQUEST);
    EXPECT_TRUE(snapshotWritten());
    EXPECT_EQ(shared().stringFeedbackType, "featureFeedback");
}

TEST_F(FloatingButtonTest, HideAndShowTakeTheTaggedViewsChatButtonOnlyTheButton) {
    // With no window, hide has nothing to act on and returns.
    shared().mainWindow.reset();
    VelkAgentManager::hide();  // nothing configured: nothing to do

    startShared();
    const auto button = shared().customButtonView;
    const auto overlay = addOverlay(*window);
    VelkAgentManager::hide();
    EXPECT_TRUE(button->isHidden());
    EXPECT_TRUE(overlay->isHidden());
    VelkAgentManager::show();
    EXPECT_FALSE(button->isHidden());
    EXPECT_FALSE(overlay->isHidden());

    // hideChatButton hides only the button and leaves the tagged overlay shown.
    Manager().hideChatButton();
    EXPECT_TRUE(button->isHidden());
    EXPECT_FALSE(overlay->isHidden());
    Manager().showChatButton();
    EXPECT_FALSE(button->isHidden());
    // A button taken out of the window still answers the chat-button calls.
    button->removeFromSuperview();
    Manager().hideChatButton();
    EXPECT_TRUE(button->isHidden());
}

TEST_F(FloatingButtonTest, AHostsOwnManagerIsLeftAloneByTheTypeLevelOperations) {
    startShared();
    // A second manager, started in its own window, is not reached by the type-level hide,
    // hideChatButton and updateEmail. Those reach only the shared manager.
    auto ownWindow = makeWindow();
    ASSERT_TRUE(std::get<0>(start(*manager, ownWindow).last()));
    const auto own = manager->customButtonView;
    const auto ownOverlay = addOverlay(*ownWindow);

    VelkAgentManager::hide();
    Manager().hideChatButton();
    Manager().updateEmail("someone@example.com");
    EXPECT_TRUE(shared().customButtonView->isHidden());
    EXPECT_FALSE(own->isHidden());
    EXPECT_FALSE(ownOverlay->isHidden());
    EXPECT_EQ(shared().email, "someone@example.com");
    EXPECT_EQ(manager->email, "");
}

TEST_F(FloatingButtonTest, SwitchingWindowsMovesTheButtonWhereATaggedViewStands) {
    startShared();
    const auto button = shared().customButtonView;
    auto second = makeWindow();
    // The placeholder carries kButtonTag and marks where the button stands in the new window.
    auto placeholder = std::make_shared<ui::View>();
    placeholder->setTag(VelkAgentManager::kButtonTag);
    second->addSubview(placeholder);
    const auto overlay = addOverlay(*second);
    second->addSubview(std::make_shared<ui::View>());  // something in front of the overlay

    // updateWindow sets mainWindow and brings the tagged overlay to the front at once; the
    // button's move waits for the main queue.
    Manager().updateWindow(second);
    EXPECT_EQ(shared().mainWindow, second);
    EXPECT_EQ(second->subviews().back(), overlay);  // brought to the front at once
    EXPECT_EQ(button->superview(), window);          // the button moves on the main queue
    base::RunLoop::main().runUntilIdle();
    // Once the main queue runs, the placeholder has left its window and the button stands in the
    // second window with kButtonTag and that window as its own.
    EXPECT_EQ(placeholder->superview(), nullptr);
    EXPECT_EQ(button->superview(), second);
    EXPECT_EQ(button->tag(), VelkAgentManager::kButtonTag);
    EXPECT_EQ(button->mainWindow.lock(), second);

    // A window without the button leaves it where it is; later screens open in the new window.
    auto third = makeWindow();
    // The third window has no view with kButtonTag, so the button stays in the second window while
    // mainWindow still changes.
    Manager().updateWindow(third);
    base::RunLoop::main().runUntilIdle();
    EXPECT_EQ(button->superview(), second);
    EXPECT_EQ(shared().mainWindow, third);
}

}  // namespace
}  // namespace velk
