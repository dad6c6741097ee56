/*
 * Drives the three legacy form kinds through the fixture and checks several things: how settings
 * shape each form's texts and field positions, how it parses the rating limit, the order of its
 * submit checks, the record it sends, and what happens after a send. It also covers sub-category
 * rows, the severity list, the star controls, and the selectors the runtime calls. Each form is
 * built by makeForm. Tests that build several forms in the same window remove each one, or give
 * every form different texts, so that lookups by text find the right form.
 */
#include <gtest/gtest.h>

#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "LegacyFormFixture.hpp"
#include <velk/base/ValueObject.hpp>
#include <velk/capture/AttachmentType.hpp>
#include <velk/screens/ViewSingleSelect.hpp>
#include <velk/screens/ViewTextArea.hpp>
#include <velk/screens/ViewTextField.hpp>
#include <velk/ui/Button.hpp>
#include <velk/ui/ClassRegistry.hpp>
#include <velk/ui/DocumentPickerViewController.hpp>
#include <velk/ui/ImageView.hpp>
#include <velk/ui/Label.hpp>
#include <velk/ui/PickingService.hpp>
#include <velk/ui/TextField.hpp>
#include <velk/ui/TextView.hpp>

namespace velk::testing {
namespace {

using LegacyFormTest = LegacyFormFixture;

// Each case pairs one form kind and its settings with the texts and the email field that should
// result. The table shows these rules: only a requireEmail of 1 shows the email field; a dialogMsg
// replaces the default line under the title on the bug and feature forms but not on the feedback
// form; the feature form ignores the heading; a required comment adds " (required)" to a heading,
// or "*" to the bug form's default title.
TEST_F(LegacyFormTest, EachKindIsSetUpFromItsSettings) {
    struct Case {
        std::string name;
        long long requireEmail;
        long long reqComments;
        std::string dialogMsg;
        std::string heading;
        bool emailField;
        std::string message;
        std::string commentTitle;
    };
    const std::vector<Case> cases = {
        {"ReportBugFormView", 1, 1, "", "What broke?", true, "Tell us more about the issue you faced", "What broke? (required)"},
        {"ReportBugFormView", 2, 0, "Say more", "What broke?", false, "Say more", "What broke?"},
        {"ReportBugFormView", 0, 1, "", "", false, "Tell us more about the issue you faced", "Comments*"},
        // 2^32 + 1 asks for nothing: it does not wrap to 1.
        {"ReportBugFormView", 4294967297LL, 4294967297LL, "", "", false, "Tell us more about the issue you faced",
         "Comments"},
        {"FeatureFeedbackView", 1, 0, "Ideas", "Ignored heading", true, "Ideas", "Comments"},
        {"FeedbackFormView", 0, 1, "Unused", "Tell us", false, "Please tell us with one you want to provide feedback on",
         "Tell us (required)"},
    };
    // None of the expected comment titles equals this localized title, so the titles under test
    // come from the settings and the built-in defaults.
    AppManager::shared().localization = base::Value{{"velk_feedback_general_comments_title", "Table title"}};
    for (const Case& c : cases) {
        // The kind name alone does not tell the four bug cases apart; their requireEmail values
        // do.
        SCOPED_TRACE(c.name + " email " + std::to_string(c.requireEmail));
        const base::Value settings{{"title", "Form title"}, {"requireEmail", c.requireEmail}, {"reqCategory", 1},
                                   {"reqComments", c.reqComments}, {"dialogMsg", c.dialogMsg},
                                   {"generalCommentsHeading", c.heading}, {"categories", categories()}};
        std::shared_ptr<LegacyFormView> form;
        std::string underTitle;
        // Each kind reads its own settings key, so the same dictionary is filed under bugSettings,
        // featureReqSettings or feedbackSettings.
        if (c.name == "ReportBugFormView") form = makeForm<ReportBugFormView>("bugSettings", settings);
        if (c.name == "FeatureFeedbackView") form = makeForm<FeatureFeedbackView>("featureReqSettings", settings);
        if (c.name == "FeedbackFormView") form = makeForm<FeedbackFormView>("feedbackSettings", settings);
        EXPECT_EQ(form->labelTitle.lock()->text(), "Form title");
        auto under = std::dynamic_pointer_cast<ui::Label>(driver.findByText(c.message));
        EXPECT_TRUE(under) << c.message;
        EXPECT_EQ(form->viewTextField != nullptr, c.emailField);
        // With the email field, the category field starts 15 points below it; without the field,
        // the category field starts at the top, at 0.
        const double categoryTop = c.emailField ? form->viewTextField->frame().maxY() + 15 : 0;
        EXPECT_EQ(form->viewSingleSelect->frame().minY(), categoryTop);
        // The select field and the form share a single list object, so these are compared as
        // pointers.
        EXPECT_EQ(form->viewSingleSelect->arrayOfList, form->listOfCategory);
        // All three category entries are kept, including the one without a name and the empty one.
        ASSERT_EQ(form->listOfCategory->size(), 3u);
        EXPECT_EQ(*(*form->listOfCategory)[1], (base::Value{{"feedbacks", {"Alone"}}}));
        EXPECT_EQ(*(*form->listOfCategory)[2], base::Value::object());
        EXPECT_EQ(form->viewTextArea->labelTitle.lock()->text(), c.commentTitle);
        auto bug = std::dynamic_pointer_cast<ReportBugFormView>(form);
        // The bug form has a severities field between the category field and the comment, so on
        // that kind the comment sits 15 points below the severities field instead.
        const double commentTop = (bug ? bug->viewSeverities->frame() : form->viewSingleSelect->frame()).maxY() + 15;
        EXPECT_EQ(form->viewTextArea->frame().minY(), commentTop);
        EXPECT_EQ(form->viewAttachment.lock()->frame().minY(), form->viewTextArea->frame().maxY() + 15);
        // Only the feedback form starts with its inner part hidden; the star tests show that
        // tapping a star within the limit reveals it.
        EXPECT_EQ(form->viewInner->isHidden(), c.name == "FeedbackFormView");
        // Removing the form keeps its labels out of the next case's findByText.
        form->removeFromSuperview();
    }
}

constexpr int kIntMax = std::numeric_limits<int>::max();
constexpr int kIntMin = std::numeric_limits<int>::min();

TEST_F(LegacyFormTest, RatingLimitReadsWholeNumbersAndDecimalTexts) {
    // The table shows the parsing rules. A sign is allowed. Any other character anywhere turns the
    // whole text into 0 (for example "3a" gives 0). Leading zeros are ignored. Numbers past the
    // int range, whether given as numbers or as text, are clamped to the nearest bound.
    for (const auto& [value, expected] : std::vector<std::pair<base::Value, int>>{
             {3, 3}, {"4", 4}, {"+2", 2}, {"-1", -1}, {"two", 0}, {" ", 0}, {"", 0}, {"3a", 0},
             // Beyond an int: the nearest bound, never a wrapped small number.
             {4294967299LL, kIntMax}, {-4294967296LL, kIntMin}, {"4294967299", kIntMax}, {"-9999999999", kIntMin},
             {"000000000000000000000000000003", 3}, {"123456789012345678901234567890", kIntMax}}) {
        // The settings hold only ratingLimit, so the parsed limit cannot depend on any other key.
        auto form = makeForm<FeedbackFormView>("feedbackSettings", {{"ratingLimit", value}});
        EXPECT_EQ(form->ratingLimit, expected) << value.dump();
        form->removeFromSuperview();
    }
}

TEST_F(LegacyFormTest, ChecksRunInOrderAndTheFirstFailureIsShown) {
    // These localized messages reach only the rated form's alerts; the bug form below shows its
    // fixed English wording.
    AppManager::shared().localization = base::Value{{"velk_feedback_rating_alert_error", "Rate us"},
                                                    {"velk_feedback_email_empty_error", "Mail?"},
                                                    {"velk_feedback_comment_alert_error", "Comment?"}};
    const base::Value required{{"requireEmail", 1}, {"reqCategory", 1}, {"reqComments", 1}, {"ratingLimit", 3}};
    auto bug = makeForm<ReportBugFormView>("bugSettings", required);
    // The bug form checks email, then category, then comment. Filling each field in turn moves the
    // alert on to the next check, and "abc" is enough to pass the bug form's email check.
    EXPECT_EQ(alertAfterSubmit(*bug), "Please enter your email address.");
    bug->userEmail = "abc";
    EXPECT_EQ(alertAfterSubmit(*bug), "Please select category");
    bug->reportBugCategory = "Crash";
    EXPECT_EQ(alertAfterSubmit(*bug), "Please write a comment.");

    auto rated = makeForm<FeedbackFormView>("feedbackSettings", required);
    // On the rated form the star rating is checked before the email.
    EXPECT_EQ(alertAfterSubmit(*rated), "Rate us");
    rated->selectedStarRating = "3";
    EXPECT_EQ(alertAfterSubmit(*rated), "Mail?");
    rated->userEmail = "a@b.c";
    rated->feedbackCategory = "Crash";
    EXPECT_EQ(alertAfterSubmit(*rated), "Comment?");
    // None of the failed submits reached the server.
    EXPECT_TRUE(server.records().empty());
}

// The e-mail being typed when submit is tapped is the one checked and sent.
TEST_F(LegacyFormTest, SubmitEndsEditingFirstAndSendsTheLegacyRecord) {
    auto form = makeForm<FeatureFeedbackView>("featureReqSettings", {{"requireEmail", 1}, {"categories", categories()}});
    // Clearing first leaves exactly the four rows of the first category, so tags 0 and 2 pick "On
    // start-up" and "Later".
    form->arrayOfSubList.clear();
    form->updateSubCategory((*form->listOfCategory)[0]);
    for (int tag : {0, 2}) {
        auto button = std::make_shared<ui::View>();
        button->setTag(tag);
        form->selectFeedbackCategory(button);
    }
    // The form's tap that closes the keyboard leaves a tap on the comment to the comment.
    ASSERT_TRUE(driver.typeText(*form->viewTextArea->textReason.lock(), " Weekly summary "));
    driver.hideKeyboard();
    ASSERT_TRUE(driver.typeText(*form->viewTextField->textFieldMessage.lock(), "ann@example.com"));
    form->submitFeedbackClick();
    // gtest evaluates the streamed message only when the assertion fails, so the alert is read
    // only when one is present.
    ASSERT_EQ(driver.presentedAlert(), nullptr) << driver.presentedAlert()->message().value_or("");
    ASSERT_TRUE(waitForRecordPostEnd());
    // No category was chosen, so feedbackCategory is empty. The typed email is sent as userName,
    // and standardFeedback lists the names of the selected rows. prodId and orgId come from the
    // identifiers that makeForm copied from the manager.
    const base::Value expected{
        {"productRating", ""},
        {"userName", "ann@example.com"},
        {"feedbackType", "FEATURE_REQUEST"},
        {"feedbackCategory", ""},
        {"prodId", "prod-1"},
        {"orgId", "org-1"},
        {"platformName", "Marnolexis"},
        {"version", "2.0"},
        {"platformOs", "iOS"},
        {"feedbackMedia", {{"image", ""}, {"video", ""}, {"file", ""}, {"audio", ""}}},
        {"feedbackComments", {{"generalComment", "Weekly summary"}, {"standardFeedback", {"On start-up", "Later"}}}},
        {"userDetails", ""},
        {"contextDetails", ""},
        {"pageURL", ""},
        {"platformVersion", ""},
        {"inputSource", "feedback"},
    };
    EXPECT_EQ(storedRecord(), expected);
}

TEST_F(LegacyFormTest, RatedFormTakesTheQuickPathAboveTheLimitWithoutCategoryButWithItsAttachment) {
    // A limit of 3 with a rating of 4 puts the report above the limit.
    auto form = makeForm<FeedbackFormView>("feedbackSettings", {{"requireEmail", 1}, {"ratingLimit", 3}});
    form->feedbackCategory = "Crash";
    form->isAudio = true;
    form->audioUrlString = writeFile("clip.m4a", "recorded sound");
    form->stringComment = "Great";
    form->selectedStarRating = "4";
    // reportRecord builds the record without sending it. Here it shows the category "Crash" and
    // the standard rows dropped on the quick path, while the rating and the comment stay.
    const base::Value record = form->reportRecord();
    EXPECT_EQ(record["productRating"], "4");
    EXPECT_EQ(record["feedbackType"], "FEEDBACK");
    EXPECT_EQ(record["feedbackCategory"], "");
    EXPECT_EQ(record["feedbackComments"], (base::Value{{"generalComment", "Great"}, {"standardFeedback", base::Value::array()}}));
    form->submitFeedbackClick();
    ASSERT_TRUE(waitForRecordPostEnd());
    EXPECT_EQ(storedRecord()["productRating"], "4");
    // The audio flag and file set above make the quick report upload the recording too.
    EXPECT_NE(storedRecord()["feedbackMedia"]["audio"], "") << "the recording went up with the quick report";
}

// A sent report closes the form, so a second Submit has nothing to send again, and the thanks are the form's
// own kind's even while the main form is set to another kind; a failed send keeps the form as it was.
TEST_F(LegacyFormTest, ASentReportClosesTheFormAndThanksInItsKindsWords) {
    // The manager's main kind is bug report, yet the thanks shown below must be the feature form's
    // own "Idea noted".
    manager->stringFeedbackType = "reportBug";
    manager->detailDictionay = {{"bugSettings", {{"thanksMsg", "Bug noted"}}},
                                {"featureReqSettings", {{"thanksMsg", "Idea noted"}}}};
    auto form = makeForm<FeatureFeedbackView>("featureReqSettings", {{"requireEmail", 0}});
    form->stringComment = "Dark mode";

    // A status of 500 makes the first send fail. The test then expects the failure alert, the form
    // still attached, and the comment kept.
    server.setFault(devserver::Route::record, devserver::Fault::withStatus(500));
    form->submitFeedbackClick();
    EXPECT_EQ(waitForAlert(), failureMessage());
    EXPECT_TRUE(form->superview());
    EXPECT_EQ(form->stringComment, "Dark mode");

    // The failure alert is dismissed before the retry, so the next alert or thanks view can
    // appear.
    driver.tapAlertAction(driver.alertActionTitles().front());
    server.clearFaults();
    form->submitFeedbackClick();
    ASSERT_TRUE(waitForRecordPostEnd(2));
    // Moves the driver clock on by 0.2 seconds before checking for the thanks view.
    driver.advance(0.2);
    ASSERT_TRUE(thanksShown());
    EXPECT_EQ(manager->viewThanks->thanksMessage, "Idea noted");
    EXPECT_FALSE(form->superview());
}

// A choice in the category field becomes the report's category and brings its rows.
TEST_F(LegacyFormTest, ChoosingACategoryStoresItAndLoadsItsRows) {
    auto form = makeForm<ReportBugFormView>("bugSettings", {{"categories", categories()}});
    // Calls the select field's callback directly, as a pick in its list would. It stores the
    // entry's name as the bug category and loads that entry's four rows.
    form->viewSingleSelect->closureDidSelectCategory((*form->listOfCategory)[0]);
    EXPECT_EQ(form->reportBugCategory, "Crash");
    ASSERT_EQ(form->arrayOfSubList.size(), 4u);
    auto rows = form->subCategoryView.lock();
    EXPECT_EQ(rows->subviews().size(), 4u);
    // The rows form a single column, one kSubCategoryRowHeight per row, placed directly under the
    // category field. The severities field follows 15 points below the rows.
    EXPECT_EQ(rows->frame().height(), 4 * LegacyFormView::kSubCategoryRowHeight);
    EXPECT_EQ(rows->frame().minY(), form->viewSingleSelect->frame().maxY());
    EXPECT_EQ(form->viewSeverities->frame().minY(), rows->frame().maxY() + 15);
    // Lets pending work finish before the taps, so the rows exist in the view tree when their
    // places are measured.
    driver.runUntilIdle();
    // A tap rebuilds every row, so it is aimed at the named row's place rather than at the row itself.
    auto tapRow = [&](const std::string& name) {
        // The text belongs to a label, and the label's parent view is the tappable row.
        const ui::View* row = driver.findByText(name)->superviewPtr();
        // Converting to nullptr gives the row's rectangle in window coordinates, which is what
        // tapAt expects.
        const gfx::Rect place = row->convert(row->bounds(), nullptr);
        return driver.tapAt({place.midX(), place.midY()}) != nullptr;
    };
    // Two taps on "While saving" turn it on and then off again; one tap on "Never" turns it on, as
    // the flags at indices 1 and 3 show.
    ASSERT_TRUE(tapRow("While saving"));
    ASSERT_TRUE(tapRow("While saving"));
    ASSERT_TRUE(tapRow("Never"));
    EXPECT_EQ(base::flagOr(*form->arrayOfSubList[1], "selected"), false);
    EXPECT_EQ(base::flagOr(*form->arrayOfSubList[3], "selected"), true);
}

// The rows sit directly under the category field on the feedback and bug forms, 15 under it on the feature form.
TEST_F(LegacyFormTest, SubCategoryRowsSitUnderTheCategoryFieldByTheKindsGap) {
    const std::vector<std::pair<std::shared_ptr<LegacyFormView>, double>> cases = {
        {makeForm<FeatureFeedbackView>("featureReqSettings", {{"categories", categories()}}), 15},
        {makeForm<FeedbackFormView>("feedbackSettings", {{"categories", categories()}}), 0},
        {makeForm<ReportBugFormView>("bugSettings", {{"categories", categories()}}), 0},
    };
    for (const auto& [form, gap] : cases) {
        SCOPED_TRACE(form->className());
        // Loads the first category's four rows on each kind; only the vertical gap under the
        // category field differs.
        form->updateSubCategory((*form->listOfCategory)[0]);
        auto rows = form->subCategoryView.lock();
        ASSERT_EQ(rows->subviews().size(), 4u);
        EXPECT_EQ(rows->frame().minY(), form->viewSingleSelect->frame().maxY() + gap);
        // Whatever the gap, the comment field stays at least kFieldGap below the rows.
        EXPECT_GE(form->viewTextArea->frame().minY(), rows->frame().maxY() + LegacyFormView::kFieldGap);
    }
}

// Text entries and dictionaries with a "name" become rows the severity field lists; the rest has no name to show.
TEST_F(LegacyFormTest, TheSeverityFieldOffersTheConfiguredSeverities) {
    auto bug = makeForm<ReportBugFormView>(
        "bugSettings", {{"severities", {"Low", {{"name", "High"}, {"rank", 1}}, 3, base::Value::object(), ""}}});
    ASSERT_EQ(bug->listOfSeverities->size(), 2u);
    EXPECT_EQ(*(*bug->listOfSeverities)[0], (base::Value{{"name", "Low"}}));
    EXPECT_EQ(*(*bug->listOfSeverities)[1], (base::Value{{"name", "High"}}));
    EXPECT_EQ(bug->viewSeverities->arrayOfList, bug->listOfSeverities);
    // The severity field's title is a fixed constant and does not come from the settings.
    EXPECT_EQ(bug->viewSeverities->labelTitle.lock()->text(), ReportBugFormView::kSeverityTitle);
}

TEST_F(LegacyFormTest, StarsHighlightUpToTheTappedOneAndOpenTheFormUpToTheLimit) {
    // With a limit of 3, stars 1 to 3 open the form and stars 4 and 5 keep it hidden.
    auto form = makeForm<FeedbackFormView>("feedbackSettings", {{"ratingLimit", 3}});
    ASSERT_EQ(form->imageStar.size(), 5u);
    struct Step {
        int star;
        bool hidden;
    };
    for (const Step& step : {Step{3, false}, Step{5, true}, Step{1, false}}) {
        // buttonStar is indexed from zero, so star n is button n - 1.
        ASSERT_TRUE(driver.tap(*form->buttonStar[step.star - 1]));
        EXPECT_EQ(form->selectedStarRating, std::to_string(step.star));
        EXPECT_EQ(form->viewInner->isHidden(), step.hidden);
        EXPECT_EQ(form->isHideFeedback, step.hidden);
        // Every star up to and including the tapped one is highlighted, and none after it, so
        // tapping 1 after 5 turns stars 2 to 5 off again.
        for (int i = 0; i < 5; ++i) EXPECT_EQ(form->imageStar[i]->isHighlighted(), i < step.star) << i;
    }
}

// Connecting nothing to a star collection empties it; the next object connected starts it again.
TEST_F(LegacyFormTest, ConnectingNothingToAStarCollectionEmptiesIt) {
    // The nib connects five objects to each star collection.
    auto form = makeForm<FeedbackFormView>("feedbackSettings", {});
    const auto sizes = [&] { return std::vector{form->viewStar.size(), form->buttonStar.size(), form->imageStar.size()}; };
    ASSERT_EQ(sizes(), (std::vector<std::size_t>{5, 5, 5}));
    for (const char* name : {"viewStar", "buttonStar", "imageStar"}) {
        EXPECT_TRUE(form->connectOutlet(name, nullptr)) << name;
    }
    EXPECT_EQ(sizes(), (std::vector<std::size_t>{0, 0, 0}));
    // The collections are refilled in a different order from the one they were emptied in, which
    // shows each collection starts again on its own.
    ASSERT_TRUE(form->connectOutlet("buttonStar", std::make_shared<ui::Button>(ui::Button::ButtonType::custom)));
    ASSERT_TRUE(form->connectOutlet("imageStar", std::make_shared<ui::ImageView>()));
    ASSERT_TRUE(form->connectOutlet("viewStar", std::make_shared<ui::View>()));
    EXPECT_EQ(sizes(), (std::vector<std::size_t>{1, 1, 1}));
    EXPECT_TRUE(form->buttonStar[0] && form->imageStar[0] && form->viewStar[0]);
}

// The forms place their fields by frame; a field's own constraints must fit the frame it is given.
TEST_F(LegacyFormTest, EachKindLaysOutWithoutBreakingAConstraint) {
    const base::Value settings{{"requireEmail", 1}, {"categories", categories()}, {"severities", {"Low", "High"}}};
    // All three kinds share a single window and settings that show every optional field: email,
    // categories and severities.
    makeForm<FeatureFeedbackView>("featureReqSettings", settings);
    makeForm<FeedbackFormView>("feedbackSettings", settings);
    makeForm<ReportBugFormView>("bugSettings", settings);
    window->layoutIfNeeded();
    // Scans the captured console output for the layout engine's message about constraints that
    // cannot all be satisfied.
    for (const auto& line : console.lines()) {
        EXPECT_EQ(line.find("Unable to simultaneously satisfy constraints"), std::string::npos) << line;
    }
}

// The runtime reaches the form by selector: a category row's sub-categories, a picker's files and its cancel, and
// the two initializers, which put every field back as made and leave the interface file's outlets.
TEST_F(LegacyFormTest, TheRuntimeReachesRowsPicksAndInitializersBySelector) {
    auto form = makeForm<ReportBugFormView>("bugSettings", {{"categories", categories()}, {"severities", {"High"}}});
    // The selector's argument arrives wrapped in a ValueObject, here the first category;
    // performing the selector loads its four rows as a direct call would.
    ASSERT_TRUE(form->perform("updateSubCategoryWithDictionaryDetails:",
                              std::make_shared<base::ValueObject>((*form->listOfCategory)[0])));
    ASSERT_EQ(form->arrayOfSubList.size(), 4u);
    EXPECT_EQ(base::textOr(*form->arrayOfSubList[0], "name"), "On start-up");

    // A picker that picked for someone else: its files reach the form through the selector.
    const std::string file = writeFile("trace.txt", "trace");
    // The handler answers every pick request with the written file. It is removed once the picker
    // has run, so later pickers get no answer.
    ui::PickingService::shared().setHandler([file](const ui::PickingService::Request&, ui::PickingService::Answer answer) {
        answer(std::vector<base::URL>{base::URL::fileURL(file)});
    });
    auto picker = std::make_shared<ui::DocumentPickerViewController>(attachmentDocumentTypes(),
                                                                     ui::DocumentPickerViewController::Mode::import);
    window->rootViewController()->present(picker, true);
    driver.advance(ui::ViewController::kTransitionDuration);
    driver.advance(ui::ViewController::kTransitionDuration);
    ui::PickingService::shared().setHandler(nullptr);
    ASSERT_FALSE(form->isAttachment);
    // The picker was presented by the root view controller, not by the form, yet performing the
    // delegate selector still gives its file to the form.
    ASSERT_TRUE(form->perform("documentPicker:didPickDocumentsAtURLs:", picker));
    EXPECT_EQ(form->uploadedFileName, "trace.txt");
    ASSERT_TRUE(form->perform("documentPickerWasCancelled:", picker));
    EXPECT_TRUE(form->isAttachment);

    // The controller is kept so the test can check that initWithFrame replaces it with a new
    // instance.
    const auto controller = form->playerViewController;
    // The frame is passed as an array of x, y, width and height.
    ASSERT_TRUE(form->perform("initWithFrame:", std::make_shared<base::ValueObject>(base::Value{0, 10, 320, 480})));
    EXPECT_EQ(form->frame(), (gfx::Rect{0, 10, 320, 480}));
    EXPECT_FALSE(form->isAttachment);
    EXPECT_EQ(form->uploadedFileName, "");
    EXPECT_FALSE(form->attachmentPreview || form->fileAttachmentView);
    EXPECT_TRUE(form->arrayOfSubList.empty() && form->listOfCategory->empty() && form->listOfSeverities->empty());
    EXPECT_FALSE(form->viewTextField || form->viewSingleSelect || form->viewTextArea || form->viewSeverities);
    // The weak links to the delegate and the window are cleared as well.
    EXPECT_FALSE(form->delegate.lock() || form->mainWindow.lock());
    EXPECT_EQ(form->detailDictionay, base::Value::object());
    EXPECT_EQ(form->stringOrgId, "");
    ASSERT_TRUE(form->playerViewController);
    EXPECT_NE(form->playerViewController, controller);
    // The inner view is rebuilt and the sub-category container is emptied, so the earlier rows are
    // gone.
    EXPECT_TRUE(form->viewInner && form->subCategoryView.lock()->subviews().empty());

    form->stringComment = "Saved twice";
    // initWithCoder resets the fields again, here the comment, but leaves the frame that
    // initWithFrame set.
    ASSERT_TRUE(form->perform("initWithCoder:"));
    EXPECT_EQ(form->stringComment, "");
    EXPECT_EQ(form->frame(), (gfx::Rect{0, 10, 320, 480}));
}

}  // namespace
}  // namespace velk::testing
