/*
 * Exercises how the shared VelkAgentManager opens its feedback form in three ways: by module
 * through VelkAgentManager::open, by a tap on the floating button when the configuration names one
 * kind, and through the chooser's bug card. The tests check where the form sits and how it slides
 * in. They also check what it takes over from the manager (window, delegate, organisation,
 * product, version and detailDictionay) and whether the window snapshot is attached. The Driver
 * taps views and advances the loop's clock so animations and queued work finish. Snapshot writes
 * run on their own queue, so tests call WindowSnapshot::waitForWrites before running the main
 * loop.
 */
#include <chrono>
#include <filesystem>

#include "AgentFixture.hpp"
#include "support/ConsoleCapture.hpp"
#include "support/WorkingDirectory.hpp"
#include <velk/agent/WindowSnapshot.hpp>
#include <velk/capture/VLAttachmentView.hpp>
#include <velk/screens/FeedbackView.hpp>
#include <velk/screens/FeedbackFormViewController.hpp>
#include <velk/screens/ViewSingleSelect.hpp>
#include <velk/screens/ViewTextArea.hpp>
#include <velk/screens/ViewTextField.hpp>
#include <velk/ui/Button.hpp>
#include <velk/ui/ImageView.hpp>
#include <velk/ui/ScrollView.hpp>
#include <velk/ui/StackView.hpp>
#include <velk/ui/testing/Driver.hpp>

namespace velk {
namespace {

using base::Value;

class FeedbackOpenerTest : public testing::AgentFixture {
protected:
    // The type-level open and close calls act on this manager.
    VelkAgentManager& shared() { return *app().velkAgentManager; }

    // Each call replaces the server's configuration with the sample plus changes and starts the
    // manager again. An ASSERT inside a helper stops only the helper, hence
    // ASSERT_NO_FATAL_FAILURE where a test must stop too.
    void startShared(const Value& changes = Value::object()) {
        server.setConfig(sampleWith(changes));
        ASSERT_TRUE(std::get<0>(start(shared(), window).last()));
    }
    // The form gives its screenshot path as a file URL string, so the expected value is the URL
    // form of the snapshot file in the test folder.
    std::string snapshotAddress() const {
        return base::URL::fileURL(files.file(WindowSnapshot::kFileName)).absoluteString();
    }
    // Where the form is on screen now, animations included.
    static double shownY(const ui::View& view) {
        // presentationState holds the animated values, so the top is centre minus half the height.
        // An 844-tall form centred at 1266 shows its top at 844, just below the window.
        const ui::AnimatableState state = view.presentationState();
        return state.center.y - state.bounds.height() / 2;
    }

    ui::testing::Driver driver{window, loop.clock()};
};

TEST_F(FeedbackOpenerTest, OpeningAModuleSlidesItsFormUpFromBelowTheWindowWithTheSnapshot) {
    startShared();
    VelkAgentManager::open(VelkAgentManager::VelkModule::FEATURE_REQUEST);
    const auto form = shared().feedbackFormViewController;
    ASSERT_TRUE(form);
    EXPECT_EQ(form->feedbackType, FeedbackType::featureRequest);
    EXPECT_EQ(form->viewModel.feedbackType, FeedbackType::featureRequest);
    EXPECT_EQ(shared().stringFeedbackType, "featureFeedback");
    EXPECT_EQ(form->frame(), (gfx::Rect{0, 0, 390, 844})) << "the model is at its place at once";
    EXPECT_DOUBLE_EQ(shownY(*form), 844) << "on screen it starts below the window";
    // Half the slide leaves the form between the two ends, and the second half brings its top to
    // 0.
    loop.advance(FeedbackFormViewController::kSlideDuration / 2);
    EXPECT_GT(shownY(*form), 0);
    EXPECT_LT(shownY(*form), 844);
    loop.advance(FeedbackFormViewController::kSlideDuration / 2);
    EXPECT_DOUBLE_EQ(shownY(*form), 0);

    EXPECT_EQ(window->subviews().back(), form) << "the form is in front of the agent's button";
    EXPECT_EQ(form->mainWindow.lock(), window);
    EXPECT_EQ(form->delegate.lock(), app().velkAgentManager);
    EXPECT_EQ(form->stringOrgId, "org-1");
    EXPECT_EQ(form->stringProId, "prod-1");
    EXPECT_EQ(form->stringVersion, "2.0");
    EXPECT_EQ(form->detailDictionay, shared().detailDictionay);
    // Opening by module attaches the window snapshot, so its path is already on the view model.
    EXPECT_EQ(form->viewModel.screenShotPath(), snapshotAddress());
    EXPECT_EQ(form->scrollViewMain->contentOffset(), (gfx::Point{0, 0}));
    EXPECT_TRUE(form->isObservingKeyboard());

    // close takes the form out of the window.
    VelkAgentManager::close();
    EXPECT_EQ(form->superview(), nullptr);
}

TEST_F(FeedbackOpenerTest, ATapOnTheButtonWithOneKindOffersThatKindsForm) {
    struct Case {
        const char* type;
        FeedbackType kind;
        bool snapshot;  // as the kind's settings ask
    };
    // SURVEY matches no kind and opens the general feedback form. Of these three only the bug
    // kind's settings ask for a snapshot, so only that case has a path.
    for (const Case& c : {Case{"BUGS", FeedbackType::bug, true}, Case{"FEEDBACK", FeedbackType::feedback, false},
                          Case{"SURVEY", FeedbackType::feedback, false}}) {
        SCOPED_TRACE(c.type);
        startShared({{"feedbackTypes", {c.type}}});
        // Removing the snapshot file before each tap makes the path check reflect this tap's write
        // alone.
        std::filesystem::remove(files.file(WindowSnapshot::kFileName));
        ASSERT_TRUE(driver.tap(*shared().customButtonView->buttonFeedback.lock()));
        const auto form = shared().feedbackFormViewController;
        ASSERT_TRUE(form);
        EXPECT_EQ(form->feedbackType, c.kind);
        EXPECT_EQ(form->superview(), window);
        EXPECT_EQ(form->viewModel.screenShotPath().has_value(), c.snapshot);
        // After a second on the clock the slide has ended and the form's top is at 0.
        driver.advance(1);
        EXPECT_EQ(form->frame().y(), 0);
        EXPECT_TRUE(driver.tap(*form->submitButton)) << "the form takes the touches";
        // The empty form's submit answers with its first check's alert.
        if (driver.presentedAlert()) {
            // Dismissing the alert with its first action leaves no alert up when close runs.
            driver.tapAlertAction(driver.alertActionTitles().front());
        }
        VelkAgentManager::close();
        // Closing the form leaves the floating button shown.
        EXPECT_FALSE(shared().customButtonView->isHidden());
    }
}

// How the host gives the documents folder: absolute, or relative to the working folder it keeps or leaves.
enum class DocumentsSpelling { absolute, relative, relativeThenMoved };

// Every test of this type runs once for each spelling of the documents folder.
class FreshInstallTest : public FeedbackOpenerTest, public ::testing::WithParamInterface<DocumentsSpelling> {};

// A user's first bug report: no earlier picture file, and the card's picture still on its way to the file while the
// form is built. The form shows its fields and the picture's tile with its delete control, as on any later report,
// however the documents folder was given.
TEST_P(FreshInstallTest, TheBugCardsFormShowsItsFieldsAndTheScreenshotsTile) {
    ASSERT_NO_FATAL_FAILURE(startShared());
    const std::filesystem::path folder(files.path());
    const DocumentsSpelling spelling = GetParam();
    const bool relative = spelling != DocumentsSpelling::absolute;
    // For the relative spellings the working folder is the test folder's parent, and the documents
    // folder is given as "./<name>/". relativeThenMoved then moves the working folder elsewhere.
    // The file check below uses the absolute folder, so the picture must land there in every case.
    testing::WorkingDirectory working(relative ? folder.parent_path().string() : files.path());
    base::FileManager::defaultManager().setDocumentsDirectory(
        relative ? "./" + folder.filename().string() + "/" : files.path());
    const testing::TempDir elsewhere;
    if (spelling == DocumentsSpelling::relativeThenMoved) working.change(elsewhere.path());
    const std::string shot = base::FileManager::defaultManager().documentsDirectory() + "/" + WindowSnapshot::kFileName;
    // No file at the snapshot path makes this the user's first report.
    std::filesystem::remove(shot);

    ASSERT_TRUE(driver.tap(*shared().customButtonView->buttonFeedback.lock()));
    driver.advance(FeedbackFormViewController::kSlideDuration);
    // After the chooser's slide ends, the bug card is found by its identifier and tapped.
    ASSERT_TRUE(driver.tap(*driver.findByIdentifier("velk.chooser.bugs")));
    const auto form = shared().feedbackFormViewController;
    ASSERT_TRUE(form && form->recordingView);
    const auto tile = form->recordingView;
    EXPECT_TRUE(tile->deleteButton->superview()) << "the tile has its delete control";
    // waitForWrites blocks until the queued picture is written; advancing the clock then lets the
    // form pick it up.
    WindowSnapshot::waitForWrites();
    driver.advance(1);
    ASSERT_TRUE(std::filesystem::exists(folder / WindowSnapshot::kFileName));
    // The expected path is built from documentsDirectory() as the host spelled it, turned into a
    // file URL.
    EXPECT_EQ(form->viewModel.screenShotPath(), base::URL::fileURL(shot).absoluteString());
    EXPECT_EQ(tile->superview(), form->fieldsStackView);
    const auto picture = std::dynamic_pointer_cast<ui::ImageView>(driver.findByIdentifier("velk.attachment.screenshot"));
    ASSERT_TRUE(picture && picture->isDescendantOf(tile.get()));
    // The picture is made the tile's size on a queue of its own, then shown.
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!picture->image() && std::chrono::steady_clock::now() < end) base::RunLoop::main().runOnce(0.002);
    EXPECT_TRUE(picture->image());

    // The fields stand below the tile, each with its height, on the form's full width.
    const gfx::Rect shown = tile->convert(tile->bounds(), nullptr);
    EXPECT_GT(shown.height(), 300);
    for (const ui::View* field : {static_cast<const ui::View*>(form->emailTextField.get()),
                                  static_cast<const ui::View*>(form->categoryTextField.get()),
                                  static_cast<const ui::View*>(form->commentTextView.get())}) {
        SCOPED_TRACE(field->className());
        EXPECT_FALSE(field->isHidden());
        const gfx::Rect at = field->convert(field->bounds(), nullptr);
        EXPECT_GE(at.minY(), shown.maxY());
        EXPECT_GT(at.height(), 40);
        EXPECT_GT(at.width(), 300);
    }

    // The delete control takes the picture away and gives the attachment actions back.
    ASSERT_FALSE(form->screenshotContainer->isUserInteractionEnabled());
    ASSERT_TRUE(driver.tap(*tile->deleteButton));
    EXPECT_FALSE(form->viewModel.screenShotPath());
    EXPECT_FALSE(tile->superview());
    EXPECT_TRUE(form->screenshotContainer->isUserInteractionEnabled());
}

INSTANTIATE_TEST_SUITE_P(DocumentsFolder, FreshInstallTest,
                         ::testing::Values(DocumentsSpelling::absolute, DocumentsSpelling::relative,
                                           DocumentsSpelling::relativeThenMoved));

TEST_F(FeedbackOpenerTest, ASnapshotThatFailsAttachesNothingAndShowsTheAgentsViewsAgain) {
    // The bug kind asks for the window's picture, from the chooser's card or from the button with one kind.
    for (const bool throughChooser : {true, false}) {
        SCOPED_TRACE(throughChooser ? "chooser card" : "single kind");
        startShared(throughChooser ? Value::object() : Value{{"feedbackTypes", {"BUGS"}}});
        // The documents folder starts at a usable place so the chooser opens normally, and is
        // repointed below a plain file just before the bug tap.
        base::FileManager::defaultManager().setDocumentsDirectory(files.path());
        std::shared_ptr<FeedbackView> chooser;
        if (throughChooser) {
            ASSERT_TRUE(driver.tap(*shared().customButtonView->buttonFeedback.lock()));
            chooser = shared().feedbackView;
            ASSERT_TRUE(chooser);
            driver.advance(FeedbackFormViewController::kSlideDuration);
        }
        // A documents folder under a file: the picture cannot be written.
        ASSERT_TRUE(base::FileManager::defaultManager().write(files.file("blocked"), "a file, not a folder"));
        // "blocked" is a file, so no folder can exist under it and the picture's write fails.
        base::FileManager::defaultManager().setDocumentsDirectory(files.file("blocked/Documents"));

        // Capturing the console from here on ties the failure message to this tap.
        testing::ConsoleCapture console;
        ASSERT_TRUE(throughChooser ? driver.tap(*driver.findByIdentifier("velk.chooser.bugs"))
                                   : driver.tap(*shared().customButtonView->buttonFeedback.lock()));
        // The card's picture is written on a queue; its failure reaches the form on the main thread.
        WindowSnapshot::waitForWrites();
        // runUntilIdle lets the failure, handled on the main thread, reach the form before the
        // checks.
        driver.runUntilIdle();
        const auto form = shared().feedbackFormViewController;
        ASSERT_TRUE(form);
        EXPECT_EQ(form->feedbackType, FeedbackType::bug);
        EXPECT_FALSE(form->viewModel.screenShotPath());
        // Either no tile was made or it is not in the view tree.
        EXPECT_FALSE(form->recordingView && form->recordingView->superview()) << "no preview tile";
        EXPECT_TRUE(console.contains("Screenshot could not be saved"));
        EXPECT_FALSE(form->isHidden());
        EXPECT_FALSE(shared().customButtonView->isHidden());
        driver.advance(1);
        EXPECT_EQ(form->frame().y(), 0);
        // A form opened from the chooser sits inside the chooser view and is closed through the
        // chooser's closeView. The single-kind form is closed by the manager.
        if (chooser) {
            EXPECT_FALSE(chooser->isHidden());
            EXPECT_EQ(form->superview(), chooser);
            chooser->closeView();
        } else {
            VelkAgentManager::close();
        }
    }
}

}  // namespace
}  // namespace velk
