/*
 * Checks how FeedbackFormViewController builds itself from the configuration. It covers the
 * fields, titles, placeholders and required flags each feedback kind gets, which attachment
 * actions appear and when, how branding and the host's font style the inputs, how much long text
 * gets laid out, where the form sits on a phone screen, and when a stored e-mail address is
 * prefilled or hidden. Each case opens a form through FormFixture, usually with configWith
 * applying a patch over the sample configuration, and closes it before the next case. actionRow
 * reads the accessibility identifiers of the action row in order, and text reads the text of a
 * label held through a weak pointer.
 */
#include <velk/screens/FeedbackFormViewController.hpp>

#include <gtest/gtest.h>

#include "screens/FormFixture.hpp"
#include <velk/agent/AppManager.hpp>
#include <velk/agent/ColorHex.hpp>
#include <velk/agent/VelkAgentManager.hpp>
#include <velk/base/RunLoop.hpp>
#include <velk/gfx/AttributedString.hpp>
#include <velk/screens/VLNavigationbarView.hpp>
#include <velk/screens/ViewSingleSelect.hpp>
#include <velk/screens/ViewTextArea.hpp>
#include <velk/screens/ViewTextField.hpp>
#include <velk/ui/Button.hpp>
#include <velk/ui/ImageView.hpp>
#include <velk/ui/Label.hpp>
#include <velk/ui/ScrollView.hpp>
#include <velk/ui/StarRatingView.hpp>
#include <velk/ui/TextField.hpp>
#include <velk/ui/TextView.hpp>

namespace velk {
namespace {

using base::Value;

class FeedbackFormBuildTest : public testing::FormFixture {
protected:
    // The accessibility identifiers of the actions in the row, left to right.
    static std::vector<std::string> actionRow(const FeedbackFormViewController& form) {
        std::vector<std::string> ids;
        for (const auto& view : form.actionHStack->arrangedSubviews()) {
            ids.push_back(view->accessibilityIdentifier());
        }
        return ids;
    }
    // lock() assumes the form still owns the label.
    static std::string text(const std::weak_ptr<ui::Label>& label) { return label.lock()->text(); }
};

TEST_F(FeedbackFormBuildTest, EachConfigurationGivesItsFieldsTitlesRequirementsAndActions) {
    // All four actions, in the row's left-to-right order, for cases that leave every action
    // enabled.
    const std::vector<std::string> allActions{"velk.form.action.screenshot", "velk.form.action.recording",
                                              "velk.form.action.audio", "velk.form.action.file"};
    struct Case {
        const char* name;
        FeedbackType kind;
        Value patch;
        std::size_t contentViews;
        bool emailRequired, categoryRequired, commentRequired, ratingRequired;
        bool categoryHidden;
        std::string emailTitle, categoryTitle, categoryPlaceholder, commentTitle;
        std::vector<std::string> actions;
        bool helperShown;
    };
    // The rules these cases check: a per-kind reqEmail overrides the top-level one, and a bug
    // report never requires a rating. A null per-kind section gives plain titles with only the
    // e-mail required. An empty categories list hides the category field, yet its placeholder
    // keeps the star. Action switches come from feedbackSettings for every kind, and a null switch
    // counts as off. Flags given as the text "1" are not taken as set, so the top-level
    // requireEmail 0 decides.
    const std::vector<Case> cases{
        {"feedback, sample", FeedbackType::feedback, Value::object(), 5, true, false, false, true, false, "Email*",
         "What is it about?", "Select a Category", "Comments", allActions, true},
        {"bug, sample", FeedbackType::bug, Value::object(), 2, true, true, true, false, false, "Email*",
         "Where did it happen? (required)", "Select a Category*", "What went wrong? (required)", allActions, true},
        {"feature: the kind's reqEmail 0 beats the top-level 1", FeedbackType::featureRequest, Value::object(), 2,
         false, true, true, false, false, "Email (optional)", "Which area? (required)", "Select a Category*",
         "Describe your idea (required)", allActions, true},
        {"bug asking for a rating it hides", FeedbackType::bug, Value{{"bugSettings", {{"reqRating", 1}}}}, 2, true,
         true, true, false, false, "Email*", "Where did it happen? (required)", "Select a Category*",
         "What went wrong? (required)", allActions, true},
        {"required category without categories", FeedbackType::featureRequest,
         Value{{"featureReqSettings", {{"categories", Value::array()}}}}, 2, false, false, true, false, true,
         "Email (optional)", "Which area? (required)", "Select a Category*", "Describe your idea (required)",
         allActions, true},
        {"no per-kind settings", FeedbackType::bug, Value{{"bugSettings", nullptr}}, 2, true, false, false, false, true,
         "Email*", "Select a Category", "Select a Category", "Comments", allActions, true},
        {"bug without a comment heading", FeedbackType::bug, Value{{"bugSettings", {{"generalCommentsHeading", nullptr}}}},
         2, true, true, true, false, false, "Email*", "Where did it happen? (required)", "Select a Category*",
         "Comments*", allActions, true},
        {"only the screenshot, from the feedback settings whatever the kind", FeedbackType::bug,
         Value{{"feedbackSettings",
                {{"enableScreenRecording", false}, {"enableAudioRecording", false}, {"enableFileAttachment", false}}},
               {"bugSettings", {{"enableScreenshot", false}}}},
         2, true, true, true, false, false, "Email*", "Where did it happen? (required)", "Select a Category*",
         "What went wrong? (required)", {"velk.form.action.screenshot"}, true},
        {"only the file, no helper text", FeedbackType::feedback,
         Value{{"feedbackSettings",
                {{"enableScreenshot", false}, {"enableScreenRecording", false}, {"enableAudioRecording", nullptr}}}},
         5, true, false, false, true, false, "Email*", "What is it about?", "Select a Category", "Comments",
         {"velk.form.action.file"}, false},
        {"top-level e-mail only, required flags given as texts", FeedbackType::feedback,
         Value{{"feedbackSettings", {{"reqEmail", "1"}, {"reqRating", "1"}, {"categoryHeading", nullptr}}},
               {"requireEmail", 0}},
         5, false, false, false, false, false, "Email (optional)", "Select a Category", "Select a Category", "Comments",
         allActions, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto form = open(c.kind, configWith(c.patch));
        EXPECT_EQ(form->fields->content->arrangedSubviews().size(), c.contentViews);
        // The star rating shows only on general feedback.
        EXPECT_EQ(form->starRatingView->isHidden(), c.kind != FeedbackType::feedback);
        EXPECT_EQ(form->viewModel.feedbackType, c.kind);
        EXPECT_EQ(form->viewModel.isEmailRequired(), c.emailRequired);
        EXPECT_EQ(form->viewModel.isCategoryRequired(), c.categoryRequired);
        EXPECT_EQ(form->viewModel.isCommentRequired(), c.commentRequired);
        EXPECT_EQ(form->viewModel.isRatingRequired, c.ratingRequired);
        EXPECT_EQ(form->categoryTextField->isHidden(), c.categoryHidden);
        EXPECT_EQ(text(form->emailTextField->labelTitle), c.emailTitle);
        EXPECT_EQ(text(form->categoryTextField->labelTitle), c.categoryTitle);
        EXPECT_EQ(text(form->categoryTextField->textFieldMessage), c.categoryPlaceholder);
        EXPECT_EQ(text(form->commentTextView->labelTitle), c.commentTitle);
        EXPECT_EQ(actionRow(*form), c.actions);
        EXPECT_EQ(form->attachmentTitlelabel->isHidden(), !c.helperShown);
        // Whatever the configuration, the sub-category view and the rating title start hidden.
        EXPECT_TRUE(form->subCategoriesView->isHidden());
        EXPECT_TRUE(form->ratingTitleLabel->isHidden());
        form->closeView();
    }
}

TEST_F(FeedbackFormBuildTest, TheActionsJoinTheRowOnTheNextTurnOfTheMainLoop) {
    auto form = build(FeedbackType::feedback, sample);
    // Right after building, the row is empty and the submit button sits 10 points above its
    // anchor. The four actions arrive on the next turn of the main loop.
    EXPECT_TRUE(form->actionHStack->arrangedSubviews().empty());
    EXPECT_EQ(form->submitButtonBottomConstraint->constant(), -10);
    base::RunLoop::main().runUntilIdle();
    EXPECT_EQ(form->actionHStack->arrangedSubviews().size(), 4u);
}

TEST_F(FeedbackFormBuildTest, OneCategoryIsShownChosenAndTheBrandingStylesTheForm) {
    auto form = open(FeedbackType::bug,
                     configWith({{"bugSettings", {{"categories", {{{"name", "Crash"}, {"feedbacks", {"On start-up"}}}}}}},
                                 {"branding", {{"branding-velk-input-field-bg-color", ""},
                                               {"branding-velk-primary_btn-border-radius", "twelve"}}}}));
    EXPECT_EQ(text(form->categoryTextField->textFieldMessage), "Crash");
    EXPECT_EQ(form->emailTextField->viewField.lock()->backgroundColor(), gfx::Color::clear());
    EXPECT_EQ(form->submitButton->layer().cornerRadius, 8);
    EXPECT_EQ(form->submitButton->currentTitle(), "Submit");
    EXPECT_EQ(form->emailTextField->viewField.lock()->layer().cornerRadius, 8);
    EXPECT_EQ(form->emailTextField->viewField.lock()->layer().borderWidth, 1);

    auto sampleForm = open(FeedbackType::feedback);
    // The sample configuration's branding gives the submit button a radius of 22 and the fields
    // its colour.
    EXPECT_EQ(sampleForm->submitButton->layer().cornerRadius, 22);
    EXPECT_EQ(sampleForm->emailTextField->viewField.lock()->backgroundColor(), colorFromHex("#F8F9FC"));
    EXPECT_EQ(sampleForm->ratingHeadingLabel->text(), "How would you rate your experience?");
    EXPECT_EQ(sampleForm->starRatingView->allowsHalfStars(), false);
    EXPECT_TRUE(sampleForm->starRatingView->filledStarImage());
}

TEST_F(FeedbackFormBuildTest, EveryKindShowsItsTitlesAndInputsInTheFeedbackFormsFonts) {
    // The titles, the inputs and the comment's placeholder, in that order.
    const auto fonts = [](const FeedbackFormViewController& form) {
        return std::vector<gfx::Font>{form.emailTextField->labelTitle.lock()->font(),
                                      form.categoryTextField->labelTitle.lock()->font(),
                                      form.commentTextView->labelTitle.lock()->font(),
                                      form.emailTextField->textFieldMessage.lock()->font(),
                                      form.categoryTextField->textFieldMessage.lock()->font(),
                                      form.commentTextView->textReason.lock()->font(),
                                      form.commentTextView->labelPlaceHolder.lock()->font()};
    };
    // With the host's family the form sets the faces itself; without one the widgets keep their files' fonts.
    for (const std::optional<std::string>& family : {std::optional<std::string>("Inter"), std::optional<std::string>()}) {
        SCOPED_TRACE(family.value_or("no host font"));
        // fontName is global state on AppManager and applies to every form opened afterwards.
        AppManager::shared().fontName = family;
        auto feedback = open(FeedbackType::feedback);
        const std::vector<gfx::Font> expected = fonts(*feedback);
        EXPECT_EQ(expected[0].pointSize(), family ? 15 : 14);
        EXPECT_EQ(expected[3].pointSize(), 15);
        feedback->closeView();
        for (FeedbackType kind : {FeedbackType::bug, FeedbackType::featureRequest}) {
            auto form = open(kind);
            EXPECT_EQ(fonts(*form), expected) << static_cast<int>(kind);
            form->closeView();
        }
    }
}

// Every configuration text 64 KB long: each label lays out what its lines can show, once a width, so opening a
// form lays out a few windows' worth of text (about 130 KB), never a whole text again and again.
TEST_F(FeedbackFormBuildTest, LongConfigurationTextsAreLaidOutInPartOnceAWidth) {
    std::string longText;
    // The text is built from numbered words until it reaches at least 64 KiB, so it can wrap and
    // no two words are the same.
    for (int i = 0; longText.size() < 64 * 1024; ++i) longText += "word" + std::to_string(i) + " ";
    // Every localized text is replaced, so every label on the form gets the long text.
    for (auto& [key, value] : AppManager::shared().localization.items()) value = longText;
    const std::size_t before = gfx::AttributedString::bytesLaidOut();
    open(FeedbackType::bug);
    window->snapshot();
    // The counter is global, so the test compares the difference across the open and the snapshot
    // against a bound of 512 KiB.
    EXPECT_LT(gfx::AttributedString::bytesLaidOut() - before, 512u * 1024);
}

TEST_F(FeedbackFormBuildTest, TheFormFillsThePhoneBetweenHeaderAndSubmitButton) {
    // The layout is checked on a tall and a small phone, each with its own size and safe area.
    for (const Phone& phone : {kTallPhone, kSmallPhone}) {
        SCOPED_TRACE(phone.size.height);
        useWindow(phone);
        auto form = open(FeedbackType::feedback);
        const double width = phone.size.width, height = phone.size.height;
        const gfx::Rect header = inWindow(*form->navigationView);
        const gfx::Rect submit = inWindow(*form->submitButton);
        const gfx::Rect scroll = inWindow(*form->scrollViewMain);
        EXPECT_EQ(header.origin, (gfx::Point{0, 0}));
        EXPECT_EQ(header.width(), width);
        // The submit button is inset 20 on each side, 45 high and 10 above the bottom safe area.
        // For a height H and a bottom inset B, its top is at H - B - 55.
        EXPECT_EQ(submit, (gfx::Rect{20, height - phone.safeArea.bottom - 10 - 45, width - 40, 45}));
        EXPECT_EQ(scroll.x(), 20);
        EXPECT_EQ(scroll.y(), header.maxY());
        EXPECT_EQ(scroll.width(), width - 40);
        // The scroll view runs from the header's bottom to 8 points above the submit button.
        EXPECT_EQ(scroll.maxY(), submit.y() - 8) << "down to the submit button";
        // The content scrolls vertically only, as wide as the scroll view.
        EXPECT_EQ(form->scrollViewMain->contentSize().width, width - 40);
        EXPECT_EQ(inWindow(*form->commentTextView).height(), 200);
        // The content is taller than the scroll view, so the form scrolls on both phones.
        EXPECT_GT(form->scrollViewMain->contentSize().height, scroll.height());
    }
}

TEST_F(FeedbackFormBuildTest, TheCommentsTextStartsWhereTheEmailAndCategoryTextsDo) {
    auto form = open(FeedbackType::bug);
    auto email = form->emailTextField->textFieldMessage.lock();
    auto category = form->categoryTextField->textFieldMessage.lock();
    auto comment = form->commentTextView->textReason.lock();
    auto placeholder = form->commentTextView->labelPlaceHolder.lock();
    // A borderless field draws its text from its left edge.
    ASSERT_EQ(email->borderStyle(), ui::TextField::BorderStyle::none);
    const double emailText = inWindow(*email).minX();
    EXPECT_EQ(inWindow(*category).minX(), emailText);
    // The comment view's text starts after its container inset, so the inset is added before
    // comparing the left edges.
    EXPECT_EQ(inWindow(*comment).minX() + comment->textContainerInset().left, emailText);
    EXPECT_EQ(inWindow(*placeholder).minX(), emailText);
    // And the boxes around the three share their left edge.
    EXPECT_EQ(inWindow(*form->commentTextView->viewBox.lock()).minX(), inWindow(*form->emailTextField->viewField.lock()).minX());
}

TEST_F(FeedbackFormBuildTest, AStoredAddressIsPrefilledAndHiddenOnlyWhenTheFormWouldAcceptIt) {
    struct Case {
        const char* name;
        Value details;
        bool display;
        std::string shown;
        bool hidden;
    };
    // The address is hidden only when it is valid and reqDisplayEmail is false. An invalid address
    // is filled in but stays visible. A missing address, or one that is not a string, leaves the
    // field empty and shown.
    const std::vector<Case> cases{
        {"valid, not displayed", Value{{"Email", "ann@example.org"}}, false, "ann@example.org", true},
        {"valid, displayed", Value{{"Email", "ann@example.org"}}, true, "ann@example.org", false},
        {"invalid, not displayed", Value{{"Email", "ann@example"}}, false, "ann@example", false},
        {"no e-mail", Value{{"name", "Ann"}}, false, "", false},
        {"undecodable", Value{{"Email", 12}}, false, "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The user details are global, so each case sets its own before opening the form.
        VelkAgentManager::setUserDetails(c.details);
        auto form = open(FeedbackType::feedback, configWith({{"feedbackSettings", {{"reqDisplayEmail", c.display}}}}));
        EXPECT_EQ(form->emailTextField->textFieldMessage.lock()->text(), c.shown);
        EXPECT_EQ(form->emailTextField->isHidden(), c.hidden);
        form->closeView();
    }
}

}  // namespace
}  // namespace velk
