/*
 * Tests the thank-you flow that follows a successful record post: when the thanks appear and
 * close, how the survey prompt and skip behave, how a later report's thanks and forms survive an
 * earlier one's timers, and how animations are fetched from the server with shipped ones as
 * fallback. Times are measured from the end of the record post through submitAndPost and
 * advanceTo. SilentListener supplies an address whose connections are accepted by the kernel but
 * never answered, so fetches stay pending until it closes.
 */
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include "SubmissionFixture.hpp"
#include <velk/agent/ColorHex.hpp>
#include <velk/agent/CustomButtonView.hpp>
#include <velk/gfx/Bundle.hpp>
#include <velk/screens/FeedbackView.hpp>
#include <velk/survey/SurveyViewController.hpp>
#include <velk/ui/AnimationView.hpp>
#include <velk/ui/Button.hpp>
#include <velk/ui/Label.hpp>
#include <velk/ui/ViewController.hpp>

namespace velk::testing {
namespace {

// A loopback address whose connections the kernel completes and nobody ever reads or answers.
class SilentListener {
public:
    // Port 0 is left in the zeroed address, so the kernel picks a free loopback port, which
    // getsockname reads back.
    SilentListener() {
        socket_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(socket_, reinterpret_cast<sockaddr*>(&address), sizeof address);
        ::listen(socket_, 8);
        socklen_t length = sizeof address;
        ::getsockname(socket_, reinterpret_cast<sockaddr*>(&address), &length);
        port_ = ntohs(address.sin_port);
    }
    ~SilentListener() { close(); }
    // The connections waiting on it are reset.
    void close() {
        // Resetting to -1 makes a later close, including the destructor's, a no-op.
        if (socket_ >= 0) ::close(socket_);
        socket_ = -1;
    }
    std::string baseURL() const { return "http://127.0.0.1:" + std::to_string(port_); }

private:
    int socket_ = -1;
    int port_ = 0;
};

class ThankYouTest : public SubmissionFixture {
protected:
    // Submits a report without attachment and lets its record post end; time is then 0 of the thank-you flow.
    void submitAndPost() {
        manager->submitFeedback(reportRecord(), "", "", std::nullopt);
        // Posts accumulate across a test, so the running count is what gets awaited.
        ASSERT_TRUE(waitForRecordPostEnd(++posts_));
        postEnded_ = loop.clock().now();
    }

    // Moves the clock to just past `seconds` after the record post's answer.
    void advanceTo(double seconds) { loop.advance(postEnded_ + seconds + 1e-6 - loop.clock().now()); }

    // A missing view gives false instead of crashing, so the test's ASSERT or EXPECT reports it.
    bool tap(const std::shared_ptr<ui::View>& view) { return view && driver.tap(*view); }
    std::shared_ptr<ui::View> surveyPrompt() const { return driver.findByIdentifier("velk.thanks.survey"); }
    std::shared_ptr<ui::ViewController> presented() const { return window->rootViewController()->presentedViewController(); }

private:
    std::size_t posts_ = 0;
    double postEnded_ = 0;
};

TEST_F(ThankYouTest, WithoutSurveyTheThanksComeAfterATenthAndGoTwoSecondsAfterThePost) {
    manager->showSurvey = false;
    submitAndPost();
    // 0.09 and 0.1 bracket the moment the thanks replace the indicator and the form is dismissed
    // once.
    advanceTo(0.09);
    EXPECT_FALSE(thanksShown());
    EXPECT_TRUE(indicatorShown());
    EXPECT_EQ(form->dismissals, 0);

    advanceTo(0.1);
    ASSERT_TRUE(thanksShown());
    EXPECT_FALSE(indicatorShown());
    EXPECT_EQ(form->dismissals, 1);
    EXPECT_EQ(manager->viewThanks->frame(), window->bounds());
    const ViewThanks& thanks = *manager->viewThanks;
    // With no survey on offer, every survey view is hidden and only the thank-you label shows.
    for (const ui::View* hidden : std::initializer_list<const ui::View*>{
             thanks.surveyImageView.get(), thanks.surveyDesc.get(), thanks.surveyHolderView.get(),
             thanks.surveySkipButton.get()}) {
        EXPECT_TRUE(hidden->isHidden());
    }
    EXPECT_FALSE(manager->viewThanks->thankYouLbl.lock()->isHidden());

    advanceTo(1.99);
    EXPECT_TRUE(thanksShown());
    // Two seconds after the post the thanks close, the form is dismissed a second time and the
    // custom button returns.
    advanceTo(2);
    EXPECT_FALSE(thanksShown());
    EXPECT_EQ(form->dismissals, 2);
    EXPECT_EQ(manager->feedbackFormViewController, nullptr);
    EXPECT_FALSE(manager->customButtonView->isHidden());
}

TEST_F(ThankYouTest, WithSurveyTheTapsComeAliveAfterTwoSecondsAndSkipCloses) {
    manager->showSurvey = true;
    submitAndPost();
    advanceTo(0.1);
    ASSERT_TRUE(thanksShown());
    EXPECT_TRUE(manager->customButtonView->isHidden());
    EXPECT_FALSE(manager->viewThanks->surveyHolderView->isHidden());

    // Before two seconds the taps reach the views but do nothing: nothing is presented and the
    // thanks stay.
    advanceTo(1.1);
    EXPECT_TRUE(tap(surveyPrompt()));
    EXPECT_TRUE(tap(manager->viewThanks->surveySkipButton));
    advanceTo(1.6);
    EXPECT_TRUE(thanksShown());
    EXPECT_EQ(presented(), nullptr);

    advanceTo(2);
    EXPECT_TRUE(thanksShown());  // no automatic close with a survey on offer
    EXPECT_TRUE(tap(manager->viewThanks->surveySkipButton));
    EXPECT_FALSE(thanksShown());
    EXPECT_FALSE(manager->customButtonView->isHidden());
    EXPECT_EQ(presented(), nullptr);
}

TEST_F(ThankYouTest, TheChooserTheFormWasOpenedOverClosesWithTheForm) {
    manager->showSurvey = false;
    auto chooser = ui::View::loadFromNib<FeedbackView>();
    chooser->setFrame(window->bounds());
    chooser->delegate = manager;
    window->addSubview(chooser);
    chooser->addSubview(form);
    manager->feedbackView = chooser;
    const std::weak_ptr<FeedbackView> closed = chooser;
    // The test drops its own reference, so the weak pointer expires only once the window and
    // manager have released the chooser as well.
    chooser.reset();

    submitAndPost();
    advanceTo(0.1);
    ASSERT_TRUE(thanksShown());
    EXPECT_TRUE(closed.expired());
    EXPECT_EQ(manager->feedbackView, nullptr);
    advanceTo(2);
    EXPECT_FALSE(thanksShown());
    EXPECT_TRUE(driver.findAllByClass("FeedbackView").empty());
    EXPECT_FALSE(manager->customButtonView->isHidden());
}

TEST_F(ThankYouTest, ASecondReportsThanksTakeThePlaceOfTheFirstOnes) {
    manager->showSurvey = true;  // the first thanks wait for a tap
    submitAndPost();
    advanceTo(0.1);
    const auto first = manager->viewThanks;
    ASSERT_TRUE(thanksShown());
    submitAndPost();
    advanceTo(0.1);
    ASSERT_TRUE(thanksShown());
    // A different view object, and the old one is out of the window, leaving exactly one.
    EXPECT_NE(manager->viewThanks, first);
    EXPECT_FALSE(isInWindow(first));
    EXPECT_EQ(driver.findAllByClass("ViewThanks").size(), 1u);
}

TEST_F(ThankYouTest, AnEarlierReportsTimerLeavesTheThanksAndFormOfALaterOne) {
    manager->showSurvey = false;
    const auto openForm = [&] {
        auto opened = std::make_shared<OpenForm>();
        opened->setFrame(window->bounds());
        window->addSubview(opened);
        manager->feedbackFormViewController = opened;
        return opened;
    };
    submitAndPost();
    // Example: the first post ends at T1 and its close timer is due at T1+2; the second post ends
    // at T2, at least T1+1.2, so that timer fires at or before T2+0.8 and must leave the second
    // thanks showing.
    advanceTo(1.2);
    ASSERT_TRUE(thanksShown());
    // The host opens another report over the thanks, and the user sends it.
    openForm();
    submitAndPost();
    advanceTo(0.1);
    ASSERT_TRUE(thanksShown());
    advanceTo(1.99);
    EXPECT_TRUE(thanksShown()) << "the second thanks stay their own two seconds";
    // A third form, opened while the second thanks are shown, outlives their timer.
    const auto third = openForm();
    advanceTo(2);
    EXPECT_FALSE(thanksShown());
    EXPECT_TRUE(isInWindow(third));
    EXPECT_EQ(third->dismissals, 0);
    EXPECT_EQ(manager->feedbackFormViewController, third);
    EXPECT_TRUE(manager->customButtonView->isHidden());
}

TEST_F(ThankYouTest, TheSurveyTapPresentsTheSurveyFullScreenAndClosesTheThanksASecondLater) {
    manager->showSurvey = true;
    manager->detailDictionay = {{"branding", {{"branding-velk-primary-button-bg", "#FF0000"}}}};
    submitAndPost();
    advanceTo(2);
    ASSERT_TRUE(tap(surveyPrompt()));
    ASSERT_NE(presented(), nullptr);
    EXPECT_EQ(presented()->modalPresentationStyle(), ui::ViewController::ModalPresentationStyle::fullScreen);
    // The survey is branded by the manager that presents it.
    const auto survey = std::dynamic_pointer_cast<SurveyViewController>(presented());
    ASSERT_TRUE(survey);
    EXPECT_EQ(survey->detailDictionay, manager->detailDictionay);
    // The thanks close one second after the survey is presented: still shown at 0.99 seconds, gone
    // at 1.01.
    loop.advance(0.99);
    EXPECT_TRUE(thanksShown());
    loop.advance(0.02);
    EXPECT_FALSE(thanksShown());
    EXPECT_EQ(manager->feedbackFormViewController, nullptr);
}

TEST_F(ThankYouTest, ASurveyWhoseInterfaceFileIsMissingOrBrokenIsSkippedAndTheThanksClose) {
    const struct {
        const char* name;
        const char* contents;  // none: no file
    } cases[] = {
        {"missing", nullptr},
        {"not JSON", "{"},
        {"no scenes", R"({"scenes": []})"},
        {"a view of no known class",
         R"({"scenes": [{"identifier": "SurveyViewController", "class": "SurveyViewController",
                         "view": {"class": "NoSuchView"}}]})"},
    };
    manager->showSurvey = true;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case closes the form, so it is put back before the next submission.
        manager->feedbackFormViewController = form;
        window->addSubview(form);
        submitAndPost();
        advanceTo(2);
        ASSERT_TRUE(thanksShown());
        TempDir resources;
        if (c.contents) {
            ASSERT_TRUE(base::FileManager::defaultManager().createDirectory(resources.file("ui"), true));
            ASSERT_TRUE(base::FileManager::defaultManager().write(resources.file("ui/SurveyViewController.json"),
                                                                  c.contents));
        }
        // The framework path is redirected only around the tap and restored before any ASSERT can
        // end the case, so later tests load their interface files normally.
        const std::string previous = gfx::Bundle::framework().path();
        gfx::Bundle::framework().setPath(resources.path());
        ConsoleCapture printed;
        const bool tapped = tap(surveyPrompt());
        gfx::Bundle::framework().setPath(previous);
        ASSERT_TRUE(tapped);
        ASSERT_EQ(printed.errors().size(), 1u);
        // rfind at position 0 is a prefix check: the single error line must start with this text.
        EXPECT_EQ(printed.errors()[0].rfind("The survey could not be shown: Interface file \"SurveyViewController.json\"", 0), 0u);
        EXPECT_EQ(presented(), nullptr);
        EXPECT_FALSE(thanksShown());
        EXPECT_EQ(manager->feedbackFormViewController, nullptr);
        EXPECT_FALSE(manager->customButtonView->isHidden());
    }
}

TEST_F(ThankYouTest, TheViewShowsTheTextsTheKindsMessageAndBothAnimationsFromTheServer) {
    manager->showSurvey = true;
    // Answered once what plays at first is checked, however the machine schedules the fetch.
    server.setFault(devserver::Route::animation, devserver::Fault::heldUntilReleased());
    submitAndPost();
    advanceTo(0.1);
    ASSERT_TRUE(thanksShown());
    const ViewThanks& thanks = *manager->viewThanks;
    EXPECT_EQ(thanks.thankYouLbl.lock()->text(), localizedText("velk_successfull_submission_text"));
    EXPECT_EQ(thanks.labelTitle.lock()->text(), localizedText("velk_feedback_successfull_submission_subtitle"));
    EXPECT_EQ(thanks.thanksMessage, "Thanks for the report! Our engineers will look into it.");
    EXPECT_EQ(thanks.labelMessage.lock()->text(), thanks.thanksMessage);
    EXPECT_EQ(thanks.thankYouLbl.lock()->textColor(), colorFromHex("#2B3350"));
    // These values come from the view's own layout and the server's reply.
    EXPECT_EQ(thanks.surveyHolderView->layer().cornerRadius, 25);
    // The shipped ones at once, each replaced by the server's when it arrives.
    const auto logo = thanks.logoImage.lock();
    EXPECT_EQ(logo->animation(), ThanksAnimations::shipped(ThanksAnimations::kLogoAnimationName));
    EXPECT_TRUE(logo->isAnimationPlaying());
    server.releaseHeld();
    ASSERT_TRUE(waitUntil([&] {
        return logo->animation() != ThanksAnimations::shipped(ThanksAnimations::kLogoAnimationName) &&
               thanks.surveyImageView->animation() != ThanksAnimations::shipped(ThanksAnimations::kSurveyAnimationName);
    }));
    EXPECT_TRUE(logo->isAnimationPlaying());
    EXPECT_EQ(thanks.surveyImageView->loopMode(), ui::AnimationView::LoopMode::loop);
    // One request for each animation, logo and survey.
    EXPECT_EQ(server.requests(devserver::Route::animation).size(), 2u);
}

TEST_F(ThankYouTest, AnAddressThatNeverAnswersLeavesTheShippedAnimationsPlaying) {
    SilentListener silent;
    ThanksAnimations::setBaseURL(silent.baseURL());
    manager->showSurvey = true;
    ConsoleCapture printed;
    submitAndPost();
    advanceTo(0.1);
    ASSERT_TRUE(thanksShown());
    const ViewThanks& thanks = *manager->viewThanks;
    const auto logo = thanks.logoImage.lock();
    const auto bothShipped = [&] {
        return logo->animation() == ThanksAnimations::shipped(ThanksAnimations::kLogoAnimationName) &&
               thanks.surveyImageView->animation() == ThanksAnimations::shipped(ThanksAnimations::kSurveyAnimationName) &&
               logo->isAnimationPlaying() && thanks.surveyImageView->isAnimationPlaying();
    };
    EXPECT_TRUE(bothShipped());
    advanceTo(1.9);
    // While the connections wait unanswered, no error is printed and the shipped animations keep
    // playing.
    EXPECT_TRUE(bothShipped());
    EXPECT_TRUE(printed.errors().empty());

    // When the requests fail at last, a line for each says so and the shipped ones play on.
    silent.close();
    // Closing resets the waiting connections, so each fetch fails with one line.
    ASSERT_TRUE(waitUntil([&] { return printed.errors().size() == 2; }));
    EXPECT_TRUE(bothShipped());
}

TEST_F(ThankYouTest, WithoutTextsBrandingOrAnimationsTheViewIsStillShown) {
    // A text table without the thank-you keys, a reply without branding, animations nobody serves.
    manager->localization = base::Value::object();
    const base::Value table = app().localization;
    // The table is emptied only until the thanks are built and restored before any ASSERT, so
    // later tests keep their texts.
    app().localization = base::Value::object();
    manager->detailDictionay.erase("branding");
    // No server answers at this address, so both fetches fail.
    ThanksAnimations::setBaseURL("http://127.0.0.1:1");
    manager->showSurvey = true;
    ConsoleCapture printed;
    submitAndPost();
    advanceTo(0.1);
    app().localization = table;
    ASSERT_TRUE(thanksShown());
    const ViewThanks& thanks = *manager->viewThanks;
    EXPECT_EQ(thanks.thankYouLbl.lock()->text(), "");
    EXPECT_EQ(thanks.labelTitle.lock()->text(), "");
    // The survey description still has text with the table empty.
    EXPECT_FALSE(thanks.surveyDesc->text().empty());
    EXPECT_FALSE(thanks.surveyHolderView->isHidden());
    // The shipped animations play on, after one line for each address.
    ASSERT_TRUE(waitUntil([&] { return printed.errors().size() == 2; }));
    EXPECT_EQ(thanks.logoImage.lock()->animation(), ThanksAnimations::shipped(ThanksAnimations::kLogoAnimationName));
    EXPECT_EQ(thanks.surveyImageView->animation(), ThanksAnimations::shipped(ThanksAnimations::kSurveyAnimationName));
    EXPECT_TRUE(thanks.logoImage.lock()->isAnimationPlaying());
    // The logged lines name each document's address under /animations/, confetti first, then
    // check.
    EXPECT_EQ(printed.errors(),
              (std::vector<std::string>{
                  "The thank-you animation http://127.0.0.1:1/animations/thanks-confetti.json could not be loaded; "
                  "the shipped one is shown",
                  "The thank-you animation http://127.0.0.1:1/animations/thanks-check.json could not be loaded; "
                  "the shipped one is shown"}));
}

TEST_F(ThankYouTest, TheShippedAnimationsPlayWhereNoAddressOrNoDocumentIsThere) {
    struct Case {
        std::string name;
        std::string baseURL;
        std::size_t failureLines;
    };
    const Case cases[] = {
        {"a server without the documents", server.baseURL() + "/elsewhere", 2},
        {"no address: at once, asking nobody", "", 0},
    };
    manager->showSurvey = false;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Clearing the cache keeps animations downloaded by an earlier case from hiding the
        // fallback.
        ui::AnimationCache::shared().clear();
        ThanksAnimations::setBaseURL(c.baseURL);
        const std::size_t asked = server.requests(devserver::Route::animation).size();
        ConsoleCapture printed;
        submitAndPost();
        advanceTo(0.1);
        ASSERT_TRUE(thanksShown());
        const auto logo = manager->viewThanks->logoImage.lock();
        EXPECT_TRUE(logo->animation() && manager->viewThanks->surveyImageView->animation());
        ASSERT_TRUE(waitUntil([&] { return printed.errors().size() == c.failureLines; }));
        EXPECT_EQ(logo->animation(), ThanksAnimations::shipped(ThanksAnimations::kLogoAnimationName));
        EXPECT_TRUE(logo->isAnimationPlaying());
        if (c.baseURL.empty()) {
            EXPECT_EQ(server.requests(devserver::Route::animation).size(), asked);
        }
        // With no survey, the thanks close by three seconds, before the next case submits.
        advanceTo(3);
        EXPECT_FALSE(thanksShown());
    }
}

}  // namespace
}  // namespace velk::testing
