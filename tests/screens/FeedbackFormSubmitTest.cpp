/*
 * Tests the submit path of the feedback form. It covers which check stops a submission with an
 * alert, what record is handed to the delegate, how system details and attachments enter that
 * record, and that a playing preview stops. RecordingManager replaces sending with a record of
 * each hand-over, so a case can inspect the report, the media type and the file path. Reachability
 * is set per case through a provider, the device version is fixed in SetUp, and TearDown resets
 * both. Alerts are closed by their first action so that the next case starts without one.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <vector>

#include "capture/MediaFiles.hpp"
#include "screens/FormFixture.hpp"
#include "support/ConsoleCapture.hpp"
#include <velk/agent/ConfigurationDocument.hpp>
#include <velk/agent/VelkAgentManager.hpp>
#include <velk/base/FileManager.hpp>
#include <velk/capture/PlayVideoView.hpp>
#include <velk/capture/VLAttachmentView.hpp>
#include <velk/media/Player.hpp>
#include <velk/net/Reachability.hpp>
#include <velk/screens/ViewSingleSelect.hpp>
#include <velk/screens/ViewTextArea.hpp>
#include <velk/screens/ViewTextField.hpp>
#include <velk/ui/AlertController.hpp>
#include <velk/ui/Button.hpp>
#include <velk/ui/Device.hpp>
#include <velk/ui/Label.hpp>
#include <velk/ui/StarRatingView.hpp>
#include <velk/ui/TextField.hpp>
#include <velk/ui/TextView.hpp>
#include <velk/ui/ViewController.hpp>

namespace velk::testing {
namespace {

// Keeps what the form hands over for sending instead of sending it.
class RecordingManager : public VelkAgentManager {
public:
    // One hand-over: the report as a value, plus the media type and path of any attachment. The
    // final URL argument is not kept.
    struct Submission {
        base::Value record;
        std::string mediaType;
        std::string filePath;
    };
    void submitFeedback(base::Value record, const std::string& mediaType, const std::string& filePath,
                        const std::optional<base::URL>&) override {
        submissions.push_back({std::move(record), mediaType, filePath});
    }
    std::vector<Submission> submissions;
};

class FeedbackFormSubmitTest : public FormFixture {
protected:
    // 1024 × 1024 bytes, so 25 * kMegabyte is exactly the 25 MB default limit and one byte more
    // goes over it.
    static constexpr std::uintmax_t kMegabyte = 1024 * 1024;

    void SetUp() override {
        FormFixture::SetUp();
        // Gives the window a root view controller for the alerts the cases expect.
        window->setRootViewController(std::make_shared<ui::ViewController>());
        // A fixed device version, so a report that captures system details carries "17.4" as its
        // platformVersion.
        ui::Device::setCurrent(ui::Device("17.4", "Test Phone"));
    }

    void TearDown() override {
        net::Reachability::setProvider(nullptr);
        ui::Device::setCurrent(ui::Device());
        FormFixture::TearDown();
    }

    // A file of that size that takes no room on disk, picked as the form's attachment.
    void pickSparseFile(FeedbackFormViewController& form, std::uintmax_t size) {
        const std::string path = dir.file("big.bin");
        ASSERT_TRUE(base::FileManager::defaultManager().write(path, ""));
        // The file is created empty and then grown to size bytes without any data being written.
        std::filesystem::resize_file(path, size);
        form.viewModel.fileAttachmentPathURL = base::URL::fileURL(path);
        form.viewModel.setFileAttachmentPath(base::URL::fileURL(path).absoluteString());
    }

    // Builds a sub-category row in the shape the form stores: a shared value with name and
    // selected, where selected can be a number, a bool or whatever else a case needs.
    static MutableDictionary row(const std::string& name, const base::Value& selected) {
        return std::make_shared<base::Value>(base::Value{{"name", name}, {"selected", selected}});
    }

    std::string text(const std::string& key) const {
        // Looks up the localized message under key, so alert expectations follow the configured
        // wording.
        return ConfigurationDocument::localizedText(AppManager::shared().localization, key);
    }

    std::shared_ptr<RecordingManager> manager = std::make_shared<RecordingManager>();
};

TEST_F(FeedbackFormSubmitTest, WhatTheSubmitButtonChecksAndHandsOver) {
    struct Case {
        const char* name;
        base::Value patch;
        bool online;
        std::function<void(FeedbackFormViewController&)> arrange;
        std::optional<std::string> alert;  // else one submission
        std::function<void(const RecordingManager::Submission&)> check;
    };
    const Case cases[] = {
        {"offline comes before validation", base::Value::object(), false,
         [](FeedbackFormViewController& form) {
             // Offline, with a required rating missing and a bad email, still gives the network
             // error, which shows that reachability is checked before any field.
             form.viewModel.isRatingRequired = true;
             form.emailTextField->textFieldMessage.lock()->setText("not an address");
         },
         text("velk_api_exception_error"), nullptr},
        {"online, the first failed check speaks", base::Value::object(), true,
         [](FeedbackFormViewController& form) { form.viewModel.isRatingRequired = true; },
         text("velk_feedback_rating_alert_error"), nullptr},
        {"stars truncated, sub-categories in list order", base::Value::object(), true,
         [](FeedbackFormViewController& form) {
             // 2.5 stars is expected as 2 in productRating: the value is truncated, not rounded.
             form.starRatingView->setAllowsHalfStars(true);
             form.starRatingView->setValue(2.5);
             // Only rows whose selected is 1 are sent. Rows with 0 or true, a null entry and a
             // value that is no object are skipped, so Slow and Sync go out in row order.
             form.arrayOfSubList = {row("Crash", 0), row("Slow", 1), row("Login", true), nullptr,
                                    std::make_shared<base::Value>("not a row"), row("Sync", 1)};
         },
         std::nullopt,
         [](const RecordingManager::Submission& sent) {
             EXPECT_EQ(sent.record["productRating"], 2);
             EXPECT_EQ(sent.record["feedbackComments"]["standardFeedback"], (base::Value{"Slow", "Sync"}));
             EXPECT_EQ(sent.mediaType, "");
         }},
        {"system details from the top level", {{"captureSystemDetails", true}}, true, nullptr, std::nullopt,
         [](const RecordingManager::Submission& sent) { EXPECT_EQ(sent.record["platformVersion"], "17.4"); }},
        {"system details in the kind's settings only",
         {{"captureSystemDetails", nullptr}, {"feedbackSettings", {{"captureSystemDetails", true}}}}, true, nullptr,
         std::nullopt, [](const RecordingManager::Submission& sent) {
             // With captureSystemDetails set only in feedbackSettings and the top level null,
             // platformVersion is left out of the report.
             EXPECT_FALSE(sent.record.contains("platformVersion"));
         }},
        {"a size limit given as text counts as none: 25 MB", {{"uploadFileMaxSize", "1"}}, true,
         [this](FeedbackFormViewController& form) {
             // A limit given as text is ignored, so the 25 MB default applies and a file of
             // exactly 25 MB still goes out with media type "file".
             pickSparseFile(form, 25 * kMegabyte);
         },
         std::nullopt, [](const RecordingManager::Submission& sent) { EXPECT_EQ(sent.mediaType, "file"); }},
        {"no size limit: 25 MB", {{"uploadFileMaxSize", nullptr}}, true,
         [this](FeedbackFormViewController& form) {
             // One byte over the default limit raises the 25MB alert.
             pickSparseFile(form, 25 * kMegabyte + 1);
         },
         "Maximum allowed file size is 25MB", nullptr},
        {"a size limit in megabytes", {{"uploadFileMaxSize", 1}}, true,
         [this](FeedbackFormViewController& form) {
             // A numeric limit counts in megabytes: 2 MB against a limit of 1 raises the 1MB
             // alert.
             pickSparseFile(form, 2 * kMegabyte);
         },
         "Maximum allowed file size is 1MB", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The provider captures this case's flag, so reachability answers online or offline for
        // the whole case.
        net::Reachability::setProvider([online = c.online] { return online; });
        auto form = open(FeedbackType::feedback, configWith(c.patch));
        form->delegate = manager;
        // The manager is shared by every case, so the submissions of earlier cases are cleared
        // first.
        manager->submissions.clear();
        // Nothing is asked for unless the case says so.
        form->viewModel.isRatingRequired = false;
        form->viewModel.setEmailRequired(false);
        form->viewModel.setCategoryRequired(false);
        form->viewModel.setCommentRequired(false);
        if (c.arrange) {
            c.arrange(*form);
        }
        form->submitButtonTapped();
        // Lets the alert or hand-over that submit queues run before the outcome is checked.
        driver->runUntilIdle();
        if (c.alert) {
            ASSERT_TRUE(driver->presentedAlert());
            EXPECT_EQ(driver->presentedAlert()->message(), c.alert);
            EXPECT_TRUE(manager->submissions.empty());
            // Closes the alert with its first action, and advancing by the transition time lets it
            // finish before closeView.
            driver->tapAlertAction(driver->alertActionTitles().front());
            driver->advance(ui::ViewController::kTransitionDuration);
        } else {
            EXPECT_EQ(driver->presentedAlert(), nullptr);
            ASSERT_EQ(manager->submissions.size(), 1u);
            c.check(manager->submissions.front());
        }
        form->closeView();
    }
}

// A DYNAMIC feedback form with no category to choose opens on its fields, without the category panel (whose "Next"
// needs a choice) and without asking for a category, and its report is handed over.
TEST_F(FeedbackFormSubmitTest, ADynamicFormWithNothingToChooseOpensOnItsFieldsAndSends) {
    net::Reachability::setProvider([] { return true; });
    // Covers an empty categories array and a null value.
    for (const base::Value& categories : {base::Value::array(), base::Value()}) {
        SCOPED_TRACE(categories.dump());
        auto form = open(FeedbackType::feedback,
                         configWith({{"feedbackSettings", {{"type", "DYNAMIC"}, {"reqCategory", 1}, {"categories", categories}}}}));
        form->delegate = manager;
        manager->submissions.clear();
        // No category panel is shown even though reqCategory is 1, so nothing blocks the form
        // behind a Next that needs a choice.
        EXPECT_TRUE(driver->findAllByClass("CategorySelectionView").empty());
        EXPECT_TRUE(form->categoryTextField->isHidden());
        EXPECT_FALSE(form->viewModel.isCategoryRequired());
        EXPECT_FALSE(form->commentTextView->isHidden());
        form->starRatingView->setValue(4);
        form->emailTextField->textFieldMessage.lock()->setText("ada@example.com");
        form->commentTextView->textReason.lock()->setText("Works well");
        form->submitButtonTapped();
        driver->runUntilIdle();
        EXPECT_EQ(driver->presentedAlert(), nullptr);
        ASSERT_EQ(manager->submissions.size(), 1u);
        // The four stars set above arrive as productRating 4, which proves the report was built
        // from the fields.
        EXPECT_EQ(manager->submissions.front().record["productRating"], 4);
        form->closeView();
    }
}

// Before its checks, also when one of them then stops it, the submit step writes what it sees as debug lines: the
// rows, whether none is chosen, the rating rule and the stars.
TEST_F(FeedbackFormSubmitTest, SubmitWritesTheRowsTheRatingRuleAndTheStarsBeforeItsChecks) {
    net::Reachability::setProvider([] { return true; });
    struct Case {
        const char* name;
        MutableDictionaryList rows;
        const char* array;
        const char* allZero;
    };
    // allSelectedAreZero is true for no rows and for rows whose selected is 0 or false, and false
    // once any row has selected 1.
    const Case cases[] = {
        {"none chosen", {row("Crash", 0), row("Slow", false)},
         R"([{"name":"Crash","selected":0},{"name":"Slow","selected":false}])", "true"},
        {"one chosen", {row("Crash", 0), row("Slow", 1)},
         R"([{"name":"Crash","selected":0},{"name":"Slow","selected":1}])", "false"},
        {"no rows", {}, "[]", "true"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto form = open(FeedbackType::feedback);
        form->viewModel.isRatingRequired = true;
        form->arrayOfSubList = c.rows;
        testing::ConsoleCapture console;
        form->submitButtonTapped();
        driver->runUntilIdle();
        // The four lines come in this order; the stars read 0 because no rating was set.
        const std::vector<std::string> expected{std::string("array---------") + c.array,
                                                std::string("allSelectedAreZero---------") + c.allZero,
                                                "ratingrequired-------true", "starRatingView-------0"};
        const auto lines = console.lines();
        // Starts the match at the first array line, so any earlier output does not matter, and
        // then requires the next four lines to match exactly.
        const auto first = std::find(lines.begin(), lines.end(), expected.front());
        ASSERT_NE(first, lines.end());
        ASSERT_GE(lines.end() - first, 4);
        EXPECT_EQ(std::vector<std::string>(first, first + 4), expected);
        EXPECT_TRUE(console.errors().empty());
        ASSERT_TRUE(driver->presentedAlert());
        // The rating rule is broken in every case, so submit stops with the rating alert after it
        // has written the lines.
        EXPECT_EQ(driver->presentedAlert()->message(), text("velk_feedback_rating_alert_error"));
        driver->tapAlertAction(driver->alertActionTitles().front());
        form->closeView();
    }
}

TEST_F(FeedbackFormSubmitTest, SubmitAndCloseStopAPlayingPreview) {
    const std::string movie = dir.file("movie.mp4");
    writeMovie(movie, 20);
    // Offline, so the submit case ends with an alert rather than with a hand-over.
    net::Reachability::setProvider([] { return false; });
    struct Case {
        const char* name;
        std::function<void(FeedbackFormViewController&)> act;
        bool released;  // a closed form lets its player go
    };
    const Case cases[] = {
        {"submit", [](FeedbackFormViewController& form) { form.submitButtonTapped(); }, false},
        {"dismiss", [](FeedbackFormViewController& form) { form.dismiss(); }, true},
        {"close", [](FeedbackFormViewController& form) { form.closeView(); }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto form = open(FeedbackType::bug);
        form->viewModel.setScreenRecordingPath(movie);
        ASSERT_TRUE(form->recordingView && form->recordingView->playVideoView);
        const auto preview = form->recordingView->playVideoView;
        preview->didTapPlayAction();
        const auto player = preview->player;
        ASSERT_TRUE(player);
        // A non-zero rate means the preview is playing before the action.
        ASSERT_NE(player->rate(), 0);
        c.act(*form);
        EXPECT_EQ(player->rate(), 0);
        // Only dismiss and close drop the player; submit only pauses it.
        EXPECT_EQ(preview->player == nullptr, c.released);
        driver->runUntilIdle();
        // An alert, when one is present, is closed before the form so that the next case starts
        // without it.
        if (driver->presentedAlert()) {
            driver->tapAlertAction(driver->alertActionTitles().front());
            driver->advance(ui::ViewController::kTransitionDuration);
        }
        form->closeView();
    }
}

// An attachment with nothing to show (its picture's file gone, or an address that is no file) leaves the form as it is
// without one, whether it comes while the form is built or after the user has typed: the fields stand where they stand
// without an attachment and take typing, the attachment actions stay usable, a console line says why, and the report
// goes with what was typed and without the attachment.
TEST_F(FeedbackFormSubmitTest, AnAttachmentWithNothingToShowLeavesTheFormAsWithoutOne) {
    net::Reachability::setProvider([] { return true; });
    // Where the fields stand in the scrolled content, whatever it is scrolled to.
    const auto fieldsOf = [](const FeedbackFormViewController& form) {
        std::vector<gfx::Rect> frames;
        for (const ui::View* field : {static_cast<const ui::View*>(form.emailTextField.get()),
                                      static_cast<const ui::View*>(form.categoryTextField.get()),
                                      static_cast<const ui::View*>(form.commentTextView.get())}) {
            // Converted into the coordinates of the fields container, so scrolling does not change
            // the frames being compared.
            frames.push_back(field->convert(field->bounds(), form.fields.get()));
        }
        return frames;
    };
    auto plain = open(FeedbackType::bug);
    // A form without any attachment gives the reference frames for the fields.
    const std::vector<gfx::Rect> expected = fieldsOf(*plain);
    plain->closeView();
    // A path in the test directory that is never written, so its file is missing.
    const std::string gone = dir.file("gone.jpg");
    struct Case {
        const char* name;
        std::function<void(FeedFormViewModel&)> attach;
        std::string line;
    };
    const Case cases[] = {
        {"a screenshot whose file is gone",
         [&](FeedFormViewModel& model) { model.setScreenShotPath(base::URL::fileURL(gone).absoluteString()); },
         "The screenshot cannot be attached: its file " + gone + " is missing; the report goes without it"},
        {"a screenshot at an address that is no file",
         [](FeedFormViewModel& model) { model.setScreenShotPath("https://example.com/shot.jpg"); },
         "The screenshot cannot be attached: \"https://example.com/shot.jpg\" is no file address"},
        {"a file at an address that is no file",
         [](FeedFormViewModel& model) {
             model.fileAttachmentPathURL = base::URL::parse("https://example.com/notes.txt");
             model.setFileAttachmentPath("https://example.com/notes.txt");
         },
         "The file cannot be attached: \"https://example.com/notes.txt\" is no file address"},
    };
    for (const Case& c : cases) {
        // Each case runs twice: once with the attachment set while the form is still being built,
        // and once after the user has typed.
        for (const bool whileBuilt : {true, false}) {
            SCOPED_TRACE(std::string(c.name) + (whileBuilt ? ", while the form is built" : ", after typing"));
            testing::ConsoleCapture console;
            auto form = build(FeedbackType::bug, sample);
            form->delegate = manager;
            manager->submissions.clear();
            form->viewModel.setCategoryRequired(false);
            if (whileBuilt) c.attach(form->viewModel);
            // Advances the manual clock by the delay the content stack waits before attaching, so
            // any pending attachment has been applied before the checks.
            loop.advance(FeedbackFormViewController::ContentStack::kAttachDelay);
            window->layoutIfNeeded();
            auto email = form->emailTextField->textFieldMessage.lock();
            auto comment = form->commentTextView->textReason.lock();
            // Through taps on the fields where they are shown.
            const auto typeReport = [&] {
                EXPECT_TRUE(driver->typeText(*email, "ann@example.org"));
                EXPECT_TRUE(driver->typeText(*comment, "It froze"));
                window->endEditing(true);
                driver->runUntilIdle();
            };
            if (!whileBuilt) {
                typeReport();
                c.attach(form->viewModel);
                window->layoutIfNeeded();
            }

            EXPECT_TRUE(console.contains(c.line));
            EXPECT_FALSE(form->viewModel.hasAttachment());
            // No arranged subview of the fields stack may be an attachment tile.
            for (const auto& view : form->fieldsStackView->arrangedSubviews()) {
                EXPECT_FALSE(std::dynamic_pointer_cast<VLAttachmentView>(view)) << "no tile";
            }
            // The screenshot container still takes touches, so the attachment actions stay usable.
            EXPECT_TRUE(form->screenshotContainer->isUserInteractionEnabled());
            EXPECT_EQ(fieldsOf(*form), expected);

            if (whileBuilt) typeReport();
            EXPECT_EQ(email->text(), "ann@example.org");
            EXPECT_EQ(comment->text(), "It froze");
            ASSERT_TRUE(driver->tap(*form->submitButton));
            driver->runUntilIdle();
            EXPECT_EQ(driver->presentedAlert(), nullptr);
            ASSERT_EQ(manager->submissions.size(), 1u);
            const RecordingManager::Submission& sent = manager->submissions.front();
            // The report carries the typed email as userName and the typed comment as
            // generalComment, with an empty media type and file path because nothing was attached.
            EXPECT_EQ(sent.record["userName"], "ann@example.org");
            EXPECT_EQ(sent.record["feedbackComments"]["generalComment"], "It froze");
            EXPECT_EQ(sent.mediaType, "");
            EXPECT_EQ(sent.filePath, "");
            form->closeView();
        }
    }
}

}  // namespace
}  // namespace velk::testing
