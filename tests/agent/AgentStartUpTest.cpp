/*
 * Tests the agent's start-up against the local server's configuration reply. Each test starts a
 * manager through the fixture's start, which waits for the single completion. It then checks the
 * stored identifiers and configuration, the floating button placed, removed or restyled in the
 * window, and values derived from the reply. Further tests cover the Manager facade, the
 * background notification and the module texts.
 */
#include <numbers>

#include "AgentFixture.hpp"
#include <velk/agent/AppManager.hpp>
#include <velk/agent/ColorHex.hpp>
#include <velk/agent/Manager.hpp>
#include <velk/screens/FeedbackView.hpp>
#include <velk/ui/Application.hpp>
#include <velk/ui/Button.hpp>
#include <velk/ui/ImageView.hpp>
#include <velk/ui/Label.hpp>
#include <velk/ui/ShapeLayer.hpp>

namespace velk {
namespace {

using base::Value;
using devserver::Fault;
using devserver::Route;

class AgentStartUpTest : public testing::AgentFixture {
protected:
    // Counts only the window's direct subviews that are CustomButtonView; each comparison adds 0
    // or 1, so a button nested deeper is not counted.
    int buttonsIn(const ui::Window& in) const {
        int count = 0;
        for (const auto& view : in.subviews()) {
            count += std::dynamic_pointer_cast<CustomButtonView>(view) != nullptr;
        }
        return count;
    }
};

// Every reply, good, malformed or missing, must give exactly one completion on the main thread.
// True needs a usable text table, and only the full sample also places a button.
TEST_F(AgentStartUpTest, CompletesOnceOnTheMainQueueForEveryReply) {
    struct Case {
        const char* name;
        std::optional<Value> config;
        std::optional<Fault> fault;
        bool expected;
        bool placesButton;
    };
    // The sample with its localeString table taken out: all else is valid, yet the start-up is
    // expected to complete with false.
    const Value sample = devserver::DevServer::sampleConfig();
    Value withoutTable = sample;
    withoutTable.erase("localeString");
    const Case cases[] = {
        {"sample", sample, std::nullopt, true, true},
        {"empty reply", Value::object(), std::nullopt, true, false},
        {"no technology list", Value{{"localeString", Value::object()}}, std::nullopt, true, false},
        {"technology list of another type", Value{{"enabledTechnology", "iosSwift"}}, std::nullopt, true, false},
        {"other technologies only", Value{{"enabledTechnology", {"android", "web"}}}, std::nullopt, true, false},
        {"no text table", withoutTable, std::nullopt, false, false},
        {"text table of another type", sampleWith({{"localeString", {"a", "b"}}}), std::nullopt, false, false},
        {"not JSON", std::nullopt, Fault::notJSON(), false, false},
        {"empty body", std::nullopt, Fault::emptyBody(), false, false},
        {"server error", std::nullopt, Fault::withStatus(500), false, false},
        {"no reply", std::nullopt, Fault::dropped(), false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Faults stay on the shared server between cases, so each case clears them first; a case
        // without a config keeps the previous one, which its fault then hides.
        server.clearFaults();
        if (c.config) server.setConfig(*c.config);
        if (c.fault) server.setFault(Route::configuration, *c.fault);
        auto host = std::make_shared<VelkAgentManager>();
        auto in = makeWindow();
        const auto calls = start(*host, in);
        // Exactly one call: start runs the main loop until idle after the first, so a late second
        // call would be counted here.
        ASSERT_EQ(calls.count(), 1u);
        EXPECT_EQ(std::get<0>(calls.last()), c.expected);
        EXPECT_TRUE(calls.lastOnMainThread());
        EXPECT_EQ(buttonsIn(*in), c.placesButton ? 1 : 0);
    }
}

// An end point that cannot be parsed fails before any request: one completion with false on the
// main thread, and no configuration request reaches the server.
TEST_F(AgentStartUpTest, AnEndPointThatIsNoAddressCompletesWithFalse) {
    const auto calls = start(*manager, window, true, "not an address");
    ASSERT_EQ(calls.count(), 1u);
    EXPECT_FALSE(std::get<0>(calls.last()));
    EXPECT_TRUE(calls.lastOnMainThread());
    EXPECT_TRUE(server.requests(Route::configuration).empty());
}

// The identifiers given to start are kept as given; the reply's top level becomes detailDictionay
// and its localeString table the manager's and AppManager's localization.
TEST_F(AgentStartUpTest, StoresTheIdentifiersAndTheConfiguration) {
    const auto calls = start();
    ASSERT_TRUE(std::get<0>(calls.last()));
    EXPECT_EQ(manager->stringEndPoint, server.baseURL());
    EXPECT_EQ(manager->stringOrgId, "org-1");
    EXPECT_EQ(manager->stringProId, "prod-1");
    EXPECT_EQ(manager->stringVersion, "2.0");
    EXPECT_EQ(manager->stringApiKey, devserver::kSampleAPIKey);
    EXPECT_EQ(manager->mainWindow, window);
    EXPECT_EQ(base::textOr(manager->detailDictionay, "title"), "We'd love to hear from you");
    EXPECT_EQ(base::textOr(manager->localization, "velk_main_button_text"), "Feedback");
    EXPECT_EQ(app().localization, manager->localization);
    EXPECT_EQ(app().languageCode, "en");
    EXPECT_EQ(app().fontName, std::optional<std::string>("Inter"));
    EXPECT_TRUE(manager->showSurvey);
    EXPECT_TRUE(consoleShows("fontName---------Inter"));
    EXPECT_TRUE(consoleShows("DetailDictionary ------ {"));
    EXPECT_TRUE(consoleShows("Adding button"));
    const auto requests = server.requests(Route::configuration);
    ASSERT_EQ(requests.size(), 1u);
    // The query carries version, orgId, prodId and lang in this order, taken from start's
    // arguments.
    EXPECT_EQ(requests[0].query, "version=2.0&orgId=org-1&prodId=prod-1&lang=en");
}

// With isCustomButton false the shared manager stores the same configuration but places no button;
// the host opens the chooser through the facade and a form through the static open.
TEST_F(AgentStartUpTest, WithoutTheFloatingButtonTheHostOpensTheScreensItself) {
    // videoAudioMaxDuration is in minutes: 5 gives the 300 seconds checked below.
    server.setConfig(sampleWith({{"videoAudioMaxDuration", 5}}));
    auto& shared = *app().velkAgentManager;
    const auto calls = start(shared, window, false);
    EXPECT_TRUE(std::get<0>(calls.last()));
    EXPECT_EQ(buttonsIn(*window), 0);
    EXPECT_EQ(shared.mainWindow, window);
    EXPECT_EQ(base::textOr(shared.detailDictionay, "title"), "We'd love to hear from you");
    EXPECT_EQ(base::textOr(shared.localization, "velk_main_button_text"), "Feedback");
    EXPECT_EQ(app().localization, shared.localization);
    EXPECT_TRUE(shared.showSurvey);
    EXPECT_EQ(shared.circularViewDuration, 300);

    Manager().openvelkFeedbBackView();
    base::RunLoop::main().runUntilIdle();
    const auto chooser = shared.feedbackView;
    ASSERT_TRUE(chooser);
    EXPECT_EQ(chooser->superview(), window);
    chooser->closeView();
    // Moves the fixture's clock on by one, so anything the chooser's close scheduled on that clock
    // has run before the next screen.
    loop.advance(1);

    // The BUGS module opens the report form straight away in the stored window, as a bug report.
    VelkAgentManager::open(VelkAgentManager::VelkModule::BUGS);
    const auto form = shared.feedbackFormViewController;
    ASSERT_TRUE(form);
    EXPECT_EQ(form->superview(), window);
    EXPECT_EQ(form->feedbackType, FeedbackType::bug);
    VelkAgentManager::close();
}

// A reply naming only other technologies removes the button from the window and leaves the stored
// configuration as it was; a later good reply places a new button.
TEST_F(AgentStartUpTest, OtherTechnologiesRemoveTheButtonAndANewOneComesBack) {
    start();
    const auto first = manager->customButtonView;
    ASSERT_TRUE(first);
    const Value kept = manager->detailDictionay;

    server.setConfig(Value{{"enabledTechnology", {"android"}}, {"title", "changed"}});
    EXPECT_TRUE(std::get<0>(start().last()));
    EXPECT_TRUE(consoleShows("Button Removed"));
    EXPECT_EQ(first->superview(), nullptr);
    EXPECT_EQ(manager->customButtonView, first);  // the field keeps the view
    EXPECT_EQ(manager->detailDictionay, kept);

    server.setConfig(devserver::DevServer::sampleConfig());
    EXPECT_TRUE(std::get<0>(start().last()));
    // The old view is not reused: a new button takes the field and is the only one in the window.
    EXPECT_NE(manager->customButtonView, first);
    EXPECT_EQ(manager->customButtonView->superview(), window);
    EXPECT_EQ(buttonsIn(*window), 1);
}

// A second good reply for a manager that has a button keeps the same view, frame and recording
// limit, but applies the new title, colours and look-and-feel table.
TEST_F(AgentStartUpTest, ASecondStartUpRestylesTheButtonInPlace) {
    start();
    const auto button = manager->customButtonView;
    ASSERT_TRUE(button);
    const gfx::Rect frame = button->frame();
    const double duration = manager->circularViewDuration;

    Value restyled = sampleWith({{"videoAudioMaxDuration", 9}});
    restyled["widgetLookAndFeel"]["bgColor"] = "#102030";
    restyled["widgetLookAndFeel"]["fgColor"] = "#405060";
    restyled["localeString"]["velk_main_button_text"] = "Tell us";
    server.setConfig(restyled);
    const auto calls = start();
    ASSERT_EQ(calls.count(), 1u);
    EXPECT_TRUE(std::get<0>(calls.last()));
    EXPECT_TRUE(consoleShows("Button already exist"));
    EXPECT_EQ(manager->customButtonView, button);
    EXPECT_EQ(buttonsIn(*window), 1);
    EXPECT_EQ(button->buttonFeedback.lock()->title(ui::ControlState::normal), std::optional<std::string>("Tell us"));
    EXPECT_EQ(button->backgroundColor(), colorFromHex("#102030"));
    EXPECT_EQ(button->labelFeedback.lock()->textColor(), colorFromHex("#405060"));
    EXPECT_TRUE(button->detailDictionay["widgetLookAndFeel"] == restyled["widgetLookAndFeel"]);
    EXPECT_EQ(button->frame(), frame);
    EXPECT_EQ(manager->circularViewDuration, duration);  // refreshed only when a button is added
}

// The button check is per manager: a second manager without a button adds its own even though the
// window already has the first manager's.
TEST_F(AgentStartUpTest, AManagerWithoutAButtonAddsItsOwnBesideAnotherManagersButton) {
    start();
    auto other = std::make_shared<VelkAgentManager>();
    const auto calls = start(*other, window);
    EXPECT_TRUE(std::get<0>(calls.last()));
    ASSERT_TRUE(other->customButtonView);
    EXPECT_NE(other->customButtonView, manager->customButtonView);
    EXPECT_EQ(buttonsIn(*window), 2);
}

// videoAudioMaxDuration is read as minutes and kept as seconds: a number is multiplied by 60, so
// 0.5 gives 30. A string, null or array falls back to 120, and a manager not yet started holds 60.
TEST_F(AgentStartUpTest, RecordingLimitComesFromTheConfigurationInMinutes) {
    const std::pair<Value, double> cases[] = {
        {5, 300}, {0.5, 30}, {"5", 120}, {nullptr, 120}, {Value::array(), 120},
    };
    for (const auto& [minutes, seconds] : cases) {
        SCOPED_TRACE(minutes.dump());
        server.setConfig(sampleWith({{"videoAudioMaxDuration", minutes}}));
        auto host = std::make_shared<VelkAgentManager>();
        EXPECT_EQ(host->circularViewDuration, 60);
        // A fresh manager per case, since the limit is refreshed only when a button is added.
        start(*host, makeWindow());
        EXPECT_DOUBLE_EQ(host->circularViewDuration, seconds);
    }
}

// The button is laid out unrotated with its left edge at -30 and its centre at half the window's
// 844-point height, then given a quarter turn. Its label turns back, and a mask rounds the top
// corners of the bounds by 12.
TEST_F(AgentStartUpTest, TheButtonStandsRotatedAtTheLeftEdgeWithRoundedTopCorners) {
    struct Case {
        const char* title;
        gfx::Size size;
        gfx::Point center;
        gfx::Rect frame;
    };
    // For "Feedback": 84 x 18 placed at (-30, 413) has centre (-30 + 42, 413 + 9) = (12, 422).
    // Turned, the 18 x 84 frame around that centre starts at (12 - 9, 422 - 42) = (3, 380). An
    // empty title gives a 30 x 30 square, which the turn leaves at (-30, 407).
    const Case cases[] = {
        {"Feedback", {84, 18}, {12, 422}, {3, 380, 18, 84}},  // placed at (-30, 413, 84, 18), then turned
        {"", {30, 30}, {-15, 422}, {-30, 407, 30, 30}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        Value config = devserver::DevServer::sampleConfig();
        config["localeString"]["velk_main_button_text"] = c.title;
        server.setConfig(config);
        auto host = std::make_shared<VelkAgentManager>();
        auto in = makeWindow();
        start(*host, in);
        const auto view = host->customButtonView;
        ASSERT_TRUE(view);
        EXPECT_EQ(view->superview(), in);
        EXPECT_EQ(view->tag(), VelkAgentManager::kButtonTag);
        EXPECT_EQ(view->bounds().size.width, c.size.width);
        EXPECT_EQ(view->bounds().size.height, c.size.height);
        EXPECT_EQ(view->center().x, c.center.x);
        EXPECT_EQ(view->center().y, c.center.y);
        EXPECT_EQ(view->transform(), gfx::AffineTransform::rotation(std::numbers::pi / 2));
        const gfx::Rect frame = view->frame();
        EXPECT_NEAR(frame.x(), c.frame.x(), 1e-9);
        EXPECT_NEAR(frame.y(), c.frame.y(), 1e-9);
        EXPECT_NEAR(frame.width(), c.frame.width(), 1e-9);
        EXPECT_NEAR(frame.height(), c.frame.height(), 1e-9);
        const auto mask = std::dynamic_pointer_cast<ui::ShapeLayer>(view->layer().mask);
        ASSERT_TRUE(mask);
        EXPECT_EQ(mask->path, gfx::Path::roundedRect(view->bounds(), gfx::CornerRadii{12, 12, 0, 0}));

        EXPECT_EQ(view->backgroundColor(), colorFromHex("#3A5BD9"));
        const auto label = view->labelFeedback.lock();
        EXPECT_EQ(label->textColor(), colorFromHex("#FFFFFF"));
        EXPECT_EQ(label->transform(), gfx::AffineTransform::rotation(-std::numbers::pi / 2));
        EXPECT_TRUE(view->iconFeedback.lock()->isHidden());
        EXPECT_TRUE(view->iconFeedback.lock()->image().has_value());
        const auto button = view->buttonFeedback.lock();
        EXPECT_EQ(button->title(ui::ControlState::normal), std::optional<std::string>(c.title));
        // The font name Inter passed to start becomes the face Inter-Medium at 13 points.
        EXPECT_EQ(button->titleLabel()->font().faceName(), "Inter-Medium");
        EXPECT_EQ(button->titleLabel()->font().pointSize(), 13);

        // The button refers back to its manager as delegate and to its window, and holds its own
        // copies of the text table and identifiers.
        EXPECT_EQ(view->delegate.lock(), host);
        EXPECT_EQ(view->mainWindow.lock(), in);
        EXPECT_TRUE(view->detailDictionay["localeString"] == config["localeString"]);
        EXPECT_EQ(view->stringOrgId, "org-1");
        EXPECT_EQ(view->stringProId, "prod-1");
        EXPECT_EQ(view->stringVersion, "2.0");
    }
}

// A colour that is not a hex text, here the number 7, or one that is missing gives gray. A font
// family that cannot be found leaves the title in the font the view's file gives it.
TEST_F(AgentStartUpTest, MissingColoursAreGreyAndAnUnknownFontKeepsTheFilesFont) {
    Value config = devserver::DevServer::sampleConfig();
    config["widgetLookAndFeel"] = Value{{"bgColor", 7}};
    server.setConfig(config);
    start(*manager, window, true, {}, "NoSuchFamily");
    const auto view = manager->customButtonView;
    ASSERT_TRUE(view);
    EXPECT_EQ(view->backgroundColor(), gfx::Color::gray());
    EXPECT_EQ(view->labelFeedback.lock()->textColor(), gfx::Color::gray());
    const auto fileButton = ui::View::loadFromNib<CustomButtonView>()->buttonFeedback.lock();
    EXPECT_EQ(view->buttonFeedback.lock()->titleLabel()->font(), fileButton->titleLabel()->font());
}

// The facade hands every argument to the shared manager: the second argument, true here, becomes
// isDark on the manager and its button, and the completion passed in is called once.
TEST_F(AgentStartUpTest, TheFacadeStartsTheSharedManagerAndPassesTheCompletionOn) {
    testing::Calls<bool> calls;
    Manager().updateAgentDetail(window, true, true, "org-2", "prod-2", "3.0", server.baseURL(),
                                devserver::kSampleAPIKey, "Inter", "de", calls.callback());
    EXPECT_TRUE(consoleShows("updateAgentDetail --------"));
    ASSERT_TRUE(waitForCall(calls));
    base::RunLoop::main().runUntilIdle();
    EXPECT_EQ(calls.count(), 1u);
    EXPECT_TRUE(std::get<0>(calls.last()));
    const auto& shared = app().velkAgentManager;
    EXPECT_EQ(shared->stringOrgId, "org-2");
    EXPECT_TRUE(shared->isDark);
    EXPECT_TRUE(shared->customButtonView->isDark);
    EXPECT_EQ(shared->customButtonView->superview(), window);
    EXPECT_EQ(manager->mainWindow, nullptr);  // the host's own manager is another object
}

// The manager leaving this scope had a recording in progress too. Once it is gone, the posts below
// must reach only live managers and run nothing for it.
TEST_F(AgentStartUpTest, ADroppedManagerLeavesNoBackgroundCallback) {
    auto& center = base::NotificationCenter::defaultCenter();
    manager->isRecordingInProgress = true;
    manager->recorderView = std::make_shared<ui::View>();
    window->addSubview(manager->recorderView);
    {
        auto dropped = std::make_shared<VelkAgentManager>();
        dropped->isRecordingInProgress = true;
    }
    // Entering the background marks a recording manager as interrupted and takes its recorder view
    // out of the window.
    center.post(ui::Application::kDidEnterBackgroundNotification);
    EXPECT_TRUE(manager->isRecordingInterupted);
    EXPECT_EQ(manager->recorderView->superview(), nullptr);

    auto idle = std::make_shared<VelkAgentManager>();
    center.post(ui::Application::kDidEnterBackgroundNotification);
    EXPECT_FALSE(idle->isRecordingInterupted);
}

// rawValue gives the module's text; moduleFromRawValue takes that text, not the enum's name, so
// "BUGS" gives nullopt.
TEST_F(AgentStartUpTest, ModulesHaveTheirRawTexts) {
    using Module = VelkAgentManager::VelkModule;
    EXPECT_EQ(VelkAgentManager::rawValue(Module::BUGS), "reportBug");
    EXPECT_EQ(VelkAgentManager::rawValue(Module::FEEDBACK), "feedback");
    EXPECT_EQ(VelkAgentManager::rawValue(Module::FEATURE_REQUEST), "featureFeedback");
    EXPECT_EQ(VelkAgentManager::moduleFromRawValue("featureFeedback"), Module::FEATURE_REQUEST);
    EXPECT_EQ(VelkAgentManager::moduleFromRawValue("BUGS"), std::nullopt);
}

}  // namespace
}  // namespace velk
