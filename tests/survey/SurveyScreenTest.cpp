/*
 * Drives the survey screen end to end against the fixture's development server. Each test presents
 * a SurveyViewController made by SurveyViewConfiguration::setup full screen over a root controller
 * in a test window and waits for its questions request to end. It then taps, drags and moves a
 * virtual clock through ui::testing::Driver. An answer travels from a row's slider into the view
 * model's datasource, and from there into the request body the server records; the helpers read
 * both ends. Route faults steer the failure paths, and TearDown clears the localization and
 * branding a test set so later tests are unaffected.
 */
#include <cmath>
#include <string>

#include "SurveyFixture.hpp"
#include <velk/survey/SurveyQuestionsCell.hpp>
#include <velk/survey/SurveyViewConfiguration.hpp>
#include <velk/survey/SurveyViewController.hpp>
#include <velk/agent/VelkAgentManager.hpp>
#include <velk/agent/ViewHelpers.hpp>
#include <velk/ui/Button.hpp>
#include <velk/ui/Window.hpp>
#include <velk/ui/testing/Driver.hpp>

namespace velk {
namespace {

using base::Value;
using devserver::Fault;
using devserver::Route;

// The survey screen presented full screen over a host's root controller, as the agent presents it.
class SurveyScreenTest : public testing::SurveyFixture {
protected:
    // The window needs its root and must be key and visible before open() presents over root. The
    // localization supplies the message and button texts the error alert shows.
    void SetUp() override {
        SurveyFixture::SetUp();
        window->setRootViewController(root);
        window->makeKeyAndVisible();
        app().localization = Value{{"velk_api_exception_error", "Something went wrong."}, {"velk_ok_button_title", "OK"}};
    }
    // detailDictionay carries the branding one test sets. Left in place, it would change the
    // accent colours of every later test.
    void TearDown() override {
        app().localization = Value::object();
        app().velkAgentManager->detailDictionay = Value::object();
        SurveyFixture::TearDown();
    }

    // Presents a new screen and waits until its questions request has ended.
    void open(const std::string& endPoint = {}) {
        // An empty endPoint stands for the fixture server's address. Any other text, even one that
        // is not an address, is passed through unchanged.
        auto made = SurveyViewConfiguration::setup(devserver::kSampleAPIKey, "prod-1", "ana@example.com",
                                                   endPoint.empty() ? server.baseURL() : endPoint, "org-1", "2.0");
        // setup returns a plain view controller; the cast must succeed for the tests to reach the
        // screen's members.
        screen = std::dynamic_pointer_cast<SurveyViewController>(made);
        ASSERT_TRUE(screen);
        screen->setModalPresentationStyle(ui::ViewController::ModalPresentationStyle::fullScreen);
        root->present(screen, false);
        // The loader stops when the questions request ends, whether it got questions or not.
        // runUntilIdle then lets the table lay out its rows before the test reads them.
        ASSERT_TRUE(waitUntil([this] { return !screen->loader.lock()->isAnimating(); }));
        driver.runUntilIdle();
    }

    std::shared_ptr<ui::TableView> table() const { return screen->listView.lock(); }
    // Rows live in section 0. The cast gives null for a cell of another type or when no cell is
    // returned.
    std::shared_ptr<SurveyQuestionsCell> row(int index) const {
        return std::dynamic_pointer_cast<SurveyQuestionsCell>(table()->cellForRow({0, index}));
    }
    // Reads the answer from the view model, not from the cell, so it is the value a submit would
    // send. at() throws for an index past the list.
    std::optional<std::int64_t> storedAnswer(std::size_t index) const {
        return screen->viewModel->datasource->questionList.at(index).answer;
    }
    bool isShown() const { return root->presentedViewController() == screen; }

    // Drags the row's thumb with a finger to where the slider stands for `value`.
    void moveSlider(int index, double value) {
        // Both ends of the drag come from the slider's own thumb geometry, at the current value
        // and at the target, converted to window coordinates. The drag therefore starts on the
        // thumb and ends where the target value sits, for example 7.4, which the screen stores as
        // 7.
        auto slider = row(index)->slider.lock();
        const gfx::Rect track = slider->trackRect(slider->bounds());
        const auto at = [&](double v) {
            const gfx::Rect thumb = slider->thumbRect(slider->bounds(), track, v);
            return slider->convertToWindow({thumb.midX(), thumb.midY()});
        };
        driver.drag(at(slider->value()), at(value));
    }

    // Dereferences the lookup, so the submit button must exist. The result tells whether the tap
    // was delivered.
    bool tapSubmit() { return driver.tap(*driver.findByIdentifier("velk.survey.submit")); }

    // Waits for the thank-you toast: the screen has the server's answer, so the server has listed the request
    // (it stores the answers before it lists the request, so waiting on the stored answers would be too early).
    bool waitForThanks() {
        return waitUntil([this] { return driver.findByText(SurveyViewController::kThanksMessage) != nullptr; });
    }

    // Every recorded post to the answers route adds its parsed "answers" array, including posts
    // the server answered with a fault.
    std::vector<Value> answersSent() const {
        std::vector<Value> sent;
        for (const auto& request : server.requests(Route::surveyAnswers)) {
            sent.push_back(Value::parse(request.body)["answers"]);
        }
        return sent;
    }

    // A 390 by 844 window, small enough that twenty rows do not all fit, as the reuse test needs.
    std::shared_ptr<ui::Window> window = std::make_shared<ui::Window>(gfx::Rect{0, 0, 390, 844});
    std::shared_ptr<ui::ViewController> root = std::make_shared<ui::ViewController>();
    // Built on the fixture loop's clock, which driver.advance moves forward for the toast and
    // transition timings below.
    ui::testing::Driver driver{window, loop.clock()};
    std::shared_ptr<SurveyViewController> screen;
};

// The fixture's questions give three rows. The answers must reach the server as text in row order,
// and the screen must close on its own after thanking.
TEST_F(SurveyScreenTest, AnswersTravelFromTheSlidersToTheServerThenTheScreenThanksAndCloses) {
    open();
    ASSERT_EQ(table()->numberOfRows(0), 3);
    EXPECT_EQ(row(0)->questionTitleLabel.lock()->text(), "How easy was it?");
    EXPECT_TRUE(driver.findByIdentifier("velk.survey.empty") == nullptr);
    EXPECT_GT(screen->submitHolderView.lock()->layer().cornerRadius, 0);

    moveSlider(1, 7.4);
    EXPECT_EQ(storedAnswer(1), 7);  // a whole number, the fraction dropped
    EXPECT_EQ(storedAnswer(0), 4);  // untouched: as it came
    ASSERT_TRUE(tapSubmit());
    EXPECT_TRUE(screen->loader.lock()->isAnimating());
    ASSERT_TRUE(waitForThanks());
    ASSERT_EQ(answersSent().size(), 1u);
    // Row 0 keeps the 4 it came with, row 1 sends the 7 from the drag, and the untouched row 2 is
    // sent as "0".
    EXPECT_EQ(answersSent()[0][0]["answer"], "4");
    EXPECT_EQ(answersSent()[0][1]["answer"], "7");
    EXPECT_EQ(answersSent()[0][2]["answer"], "0");

    // After the thanks appears, 2.5 seconds of clock time still leave the screen shown. A further
    // 0.2 seconds plus one transition must have closed it.
    driver.advance(2.5);
    EXPECT_TRUE(isShown());  // the toast is still on its way out
    driver.advance(0.2);
    driver.advance(ui::ViewController::kTransitionDuration);
    EXPECT_EQ(root->presentedViewController(), nullptr);
    EXPECT_FALSE(screen->loader.lock()->isAnimating());
}

// The answers route answers 500 until clearFaults. The screen must show the localized alert, stop
// the loader, leave the submitting state and keep the dragged 9, so the second tap posts again.
// requests() lists both posts, while surveyAnswers() holds only the one that succeeded.
TEST_F(SurveyScreenTest, AFailedPostKeepsTheScreenAndItsAnswersAndSubmitWorksAgain) {
    server.setFault(Route::surveyAnswers, Fault::withBody(500, R"({"message": "down"})"));
    open();
    moveSlider(2, 9.2);
    ASSERT_TRUE(tapSubmit());
    ASSERT_TRUE(waitUntil([this] { return driver.presentedAlert() != nullptr; }));
    EXPECT_EQ(driver.presentedAlert()->message(), std::optional<std::string>("Something went wrong."));
    EXPECT_FALSE(screen->loader.lock()->isAnimating());
    EXPECT_FALSE(screen->isSubmitting());
    EXPECT_TRUE(isShown());
    EXPECT_EQ(storedAnswer(2), 9);
    ASSERT_TRUE(driver.tapAlertAction("OK"));

    server.clearFaults();
    ASSERT_TRUE(tapSubmit());
    ASSERT_TRUE(waitForThanks());
    EXPECT_EQ(answersSent().size(), 2u);
    ASSERT_EQ(server.surveyAnswers().size(), 1u);
    EXPECT_EQ(server.surveyAnswers()[0]["answers"][2]["answer"], "9");
}

// The second tap comes while the first post is in flight and the third while the toast shows. Only
// one post may reach the server, and the screen still closes on its timer.
TEST_F(SurveyScreenTest, SubmitTapsWhileAPostIsUnderWayAreIgnored) {
    open();
    ASSERT_TRUE(tapSubmit());
    ASSERT_TRUE(tapSubmit());
    ASSERT_TRUE(waitForThanks());
    EXPECT_TRUE(tapSubmit());  // the thank-you toast is showing: still one post
    // Running an empty block on the session's callback queue lets any completion already queued
    // finish, so the request count is not read too early.
    net::URLSession::shared().callbackQueue().sync([] {});
    driver.advance(3);
    EXPECT_EQ(server.requests(Route::surveyAnswers).size(), 1u);
    EXPECT_EQ(root->presentedViewController(), nullptr);
}

// A dropped questions request leaves zero rows, shows the empty view and logs the failure to the
// console. The back button must still dismiss the screen.
TEST_F(SurveyScreenTest, QuestionsThatNeverCameShowTheEmptyStateAndBackStillCloses) {
    server.setFault(Route::surveyQuestions, Fault::dropped());
    open();
    EXPECT_EQ(table()->numberOfRows(0), 0);
    EXPECT_TRUE(driver.findByIdentifier("velk.survey.empty"));
    EXPECT_TRUE(consoleShows("Survey questions request failed"));
    ASSERT_TRUE(driver.tap(*driver.findByIdentifier("velk.survey.back")));
    driver.advance(ui::ViewController::kTransitionDuration);
    EXPECT_EQ(root->presentedViewController(), nullptr);
}

// An end point that does not parse as a URL ends like a dropped request, with an Invalid URL
// console message.
TEST_F(SurveyScreenTest, AnAddressThatDoesNotParseEndsInTheEmptyStateToo) {
    open("not an address");
    EXPECT_TRUE(driver.findByIdentifier("velk.survey.empty"));
    EXPECT_TRUE(consoleShows("Invalid URL"));
}

// Each case presents a fresh screen over the same root and dismisses it without animation before
// the next. Neither the disabled button's tap nor a direct submitTapped call may start a submit.
TEST_F(SurveyScreenTest, WithoutAQuestionSubmitIsOffAndPostsNothing) {
    const struct {
        const char* name;
        std::optional<Value> questions;  // none: the request is dropped
    } cases[] = {{"an empty list", Value::array()}, {"no reply", std::nullopt}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.questions) {
            server.setSurveyQuestions(*c.questions);
        } else {
            server.setFault(Route::surveyQuestions, Fault::dropped());
        }
        open();
        EXPECT_TRUE(driver.findByIdentifier("velk.survey.empty"));
        EXPECT_FALSE(screen->submitButton.lock()->isEnabled());
        tapSubmit();
        screen->submitTapped();  // sent by name, as an interface file may
        EXPECT_FALSE(screen->isSubmitting());
        EXPECT_TRUE(isShown());
        screen->dismiss(false);
    }
    // Lets any completion still queued run, so a post, had one started, would be recorded before
    // the route is checked.
    net::URLSession::shared().callbackQueue().sync([] {});
    EXPECT_TRUE(server.requests(Route::surveyAnswers).empty());

    // Questions turn it on.
    server.clearFaults();
    // Restores the fixture's default questions after the empty-list case replaced them.
    server.setSurveyQuestions(questions());
    open();
    EXPECT_TRUE(screen->submitButton.lock()->isEnabled());
}

TEST_F(SurveyScreenTest, RowsShowTheirStoredAnswerAlsoWhenACellIsReused) {
    // Twenty questions, with answers on odd rows only. The answer is i % 10, so row 1 holds 1, row
    // 11 holds 1 and row 19 holds 9.
    Value many = Value::array();
    for (int i = 0; i < 20; ++i) {
        Value question{{"id", "q" + std::to_string(i)}, {"question", "Question " + std::to_string(i)}};
        if (i % 2 == 1) question["answer"] = i % 10;
        many.push_back(question);
    }
    server.setSurveyQuestions(many);
    open();
    const auto visibleAtFirst = table()->indexPathsForVisibleRows();
    // The rows must overflow the table, or no cell would ever be reused.
    ASSERT_LT(visibleAtFirst.size(), 20u);
    moveSlider(0, 6.5);
    EXPECT_EQ(storedAnswer(0), 6);
    // Row 1's slider shows the 1 that came with its question.
    EXPECT_EQ(row(1)->slider.lock()->value(), 1);  // as it came

    const auto firstCell = row(0).get();
    bool reusedFirstCell = false;
    // Scrolls in 60-point steps, at most 40 of them, until row 0's original cell turns up at
    // another row. At every step, each visible slider must show its own row's stored answer, or 0
    // when none is stored, never a value left from the cell's earlier row.
    for (int step = 1; step <= 40 && !reusedFirstCell; ++step) {
        table()->setContentOffset({0, step * 60.0});
        window->layoutIfNeeded();
        for (const auto& path : table()->indexPathsForVisibleRows()) {
            auto cell = row(path.row);
            // The same cell object seen at a row other than 0 proves that row 0's cell was reused.
            reusedFirstCell |= path.row != 0 && cell.get() == firstCell;
            // The minimum when none is stored.
            const double expected = static_cast<double>(storedAnswer(static_cast<std::size_t>(path.row)).value_or(0));
            // Compared by whole part, since row 0's own cell may still hold the dragged fraction.
            EXPECT_EQ(std::trunc(cell->slider.lock()->value()), expected) << "row " << path.row;
        }
    }
    EXPECT_TRUE(reusedFirstCell);
    // Back at the top, row 0 is configured again from the stored 6, so its slider reads exactly 6
    // and its label "6".
    table()->setContentOffset({0, 0});
    window->layoutIfNeeded();
    EXPECT_EQ(row(0)->slider.lock()->value(), 6);
    EXPECT_EQ(row(0)->valueLabel->text(), "6");
}

// With branding, the primary button background becomes the accent for the back button, loader,
// submit holder and slider fill. The branding text colour goes to the submit title, and the
// track's remainder is the accent at 0.2 alpha. Without branding, the screen's own fixed accent,
// white title and remainder colour apply.
TEST_F(SurveyScreenTest, TheAccentIsTheConfigurationsPrimaryButtonColour) {
    const gfx::Color fileAccent = gfx::Color::rgba(0x3A / 255.0, 0x5B / 255.0, 0xD9 / 255.0);
    struct Case {
        Value configuration;
        gfx::Color accent;
        gfx::Color submitText;
        gfx::Color trackRemainder;
    };
    const Case cases[] = {
        {{{"branding", {{"branding-velk-primary-button-bg", "#FF0000"},
                        {"branding-velk-primary-button-text-color", "#00FF00"}}}},
         gfx::Color::rgba(1, 0, 0), gfx::Color::rgba(0, 1, 0), gfx::Color::rgba(1, 0, 0, 0.2)},
        // Without a brand colour the screen keeps its own accent rather than turning grey.
        {Value::object(), fileAccent, gfx::Color::whiteColor(), gfx::Color::rgba(0xD9 / 255.0, 0xDE / 255.0, 0xF0 / 255.0)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.configuration.dump());
        app().velkAgentManager->detailDictionay = c.configuration;
        open();
        EXPECT_EQ(screen->backButton.lock()->titleColor(ui::ControlState::normal), c.accent);
        EXPECT_EQ(screen->loader.lock()->color(), c.accent);
        EXPECT_EQ(screen->submitHolderView.lock()->backgroundColor(), c.accent);
        EXPECT_EQ(screen->submitButton.lock()->titleColor(ui::ControlState::normal), c.submitText);
        auto slider = row(0)->slider.lock();
        ASSERT_TRUE(slider->minimumTrackTintColor());
        EXPECT_EQ(*slider->minimumTrackTintColor(), c.accent);
        ASSERT_TRUE(slider->maximumTrackTintColor());
        EXPECT_EQ(*slider->maximumTrackTintColor(), c.trackRemainder);
        // Closes the screen and lets the dismissal finish, so the next case can present over root
        // again.
        screen->leftButtonTapped();
        driver.advance(ui::ViewController::kTransitionDuration);
    }
}

}  // namespace
}  // namespace velk
