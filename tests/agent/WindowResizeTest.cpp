#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "AgentFixture.hpp"
#include <velk/agent/AppManager.hpp>
#include <velk/agent/ColorHex.hpp>
#include <velk/agent/ConfigurationDocument.hpp>
#include <velk/legacy/ReportBugFormView.hpp>
#include <velk/screens/FeedbackFormViewController.hpp>
#include <velk/screens/FeedbackView.hpp>
#include <velk/screens/ViewThanks.hpp>
#include <velk/screens/ViewTextArea.hpp>
#include <velk/ui/Control.hpp>
#include <velk/ui/Keyboard.hpp>
#include <velk/ui/Label.hpp>
#include <velk/ui/ScrollView.hpp>
#include <velk/ui/TextView.hpp>
#include <velk/ui/testing/Driver.hpp>

namespace velk {
namespace {

using base::Value;

// Every screen the agent shows, opened at 390 x 844 and resized as a host's window is.
class WindowResizeTest : public testing::AgentFixture {
protected:
    VelkAgentManager& shared() { return *app().velkAgentManager; }

    void startShared(const Value& changes = Value::object()) {
        server.setConfig(sampleWith(changes));
        ASSERT_TRUE(std::get<0>(start(shared(), window).last()));
    }

    void TearDown() override {
        if (auto legacy = shared().reportBugFormView) legacy->closeView();
        shared().reportBugFormView.reset();
        shared().viewThanks.reset();
        AgentFixture::TearDown();
    }

    // The innermost scroll view that holds the view.
    static ui::ScrollView* scrollViewOf(const ui::View& view) {
        for (ui::View* v = view.superviewPtr(); v; v = v->superviewPtr()) {
            if (auto* scroll = dynamic_cast<ui::ScrollView*>(v)) return scroll;
        }
        return nullptr;
    }

    gfx::Rect inWindow(const ui::View& view) const { return view.convert(view.bounds(), nullptr); }

    // Wheel-scrolls the control's scroll view until the control lies in the window; true when a touch at its
    // centre then reaches it.
    bool reachable(const ui::View& control) {
        for (int step = 0; step < 40; ++step) {
            window->layoutIfNeeded();
            const gfx::Rect place = inWindow(control);
            if (window->bounds().contains({place.midX(), place.midY()})) {
                auto hit = window->hitTest({place.midX(), place.midY()}, nullptr);
                return hit && hit->isDescendantOf(&control);
            }
            ui::ScrollView* scroll = scrollViewOf(control);
            if (!scroll) return false;
            const gfx::Rect area = inWindow(*scroll);
            if (!window->scroll({area.midX(), std::max(area.minY(), 0.0) + 1}, 0, 50)) return false;
        }
        return false;
    }

    void closeAll() {
        window->endEditing(true);
        if (auto form = shared().feedbackFormViewController) form->dismiss();
        if (auto chooser = shared().feedbackView) chooser->closeView();
        if (auto thanks = shared().viewThanks) thanks->removeFromSuperview();
        if (auto legacy = shared().reportBugFormView) legacy->closeView();
        if (auto root = window->rootViewController(); root && root->presentedViewController()) root->dismiss(false);
        driver.advance(1);
    }

    ui::testing::Driver driver{window, loop.clock()};
};

struct Screen {
    const char* name;
    // Shows the screen in the started agent's window.
    std::function<void()> open;
    // Views that span the window's width, less their margins.
    std::vector<std::string> fields;
    // The lowest control: it must be reachable at any size.
    std::string lowest;
    // Labels whose whole text shows: no line cut off or left out, and none past their container.
    std::vector<std::string> texts = {};
};

TEST_F(WindowResizeTest, EveryScreenLaysOutAtTheNewSizeAndScrollsWhatNoLongerFits) {
    const auto openForm = [&](VelkAgentManager::VelkModule module) {
        VelkAgentManager::open(module);
        driver.advance(1);
    };
    const std::vector<std::string> formFields{"velk.form.email", "velk.form.comment", "velk.form.submit"};
    const Screen screens[] = {
        {"chooser", [&] { shared().openFeedbackInfo(); driver.advance(1); }, {"velk.chooser.bugs"},
         "velk.chooser.feature", {"velk.chooser.title", "velk.chooser.subtitle"}},
        {"bug",
         [&] {
             openForm(VelkAgentManager::VelkModule::BUGS);
             auto comment = shared().feedbackFormViewController->commentTextView->textReason.lock();
             ASSERT_TRUE(driver.tap(*comment));
             driver.advance(1);
         },
         {"velk.form.email", "velk.form.category", "velk.form.comment", "velk.form.submit"}, "velk.form.submit"},
        {"category panel", [&] { openForm(VelkAgentManager::VelkModule::FEEDBACK); }, {"velk.categoryPanel"},
         "velk.categoryPanel.next"},
        {"audio dialog",
         [&] {
             openForm(VelkAgentManager::VelkModule::BUGS);
             shared().feedbackFormViewController->handleRecordPermission(true);
             driver.advance(1);
         },
         {"velk.audioDialog"}, "velk.audioDialog.start"},
        {"survey",
         [&] {
             shared().presentSurvey();
             driver.advance(1);
             // Its submit button comes alive with the questions from the server.
             ASSERT_TRUE(waitUntil([&] {
                 auto submit = std::dynamic_pointer_cast<ui::Control>(driver.findByIdentifier("velk.survey.submit"));
                 return submit && submit->isEnabled();
             }));
         },
         {"velk.survey.list"}, "velk.survey.submit"},
        {"feature", [&] { openForm(VelkAgentManager::VelkModule::FEATURE_REQUEST); }, formFields, "velk.form.submit"},
        {"thanks",
         [&] {
             shared().showSurvey = true;
             shared().stringFeedbackType = "reportBug";
             shared().showThankYouView();
             driver.advance(1);
         },
         {"velk.thanks.title", "velk.thanks.survey"}, "velk.thanks.skip"},
        {"legacy",
         [&] {
             auto form = ui::View::loadFromNib<ReportBugFormView>();
             form->setFrame(window->bounds());
             form->mainWindow = window;
             form->delegate = shared().shared_from_this();
             form->detailDictionay = shared().detailDictionay;
             window->addSubview(form);
             shared().reportBugFormView = form;
             form->updateFeedbackForm();
             driver.advance(1);
         },
         {"velk.legacy.message"}, "velk.legacy.submit"},
    };
    startShared({{"feedbackSettings", [&] {
                      Value settings = devserver::DevServer::sampleConfig()["feedbackSettings"];
                      settings["type"] = "DYNAMIC";
                      return settings;
                  }()}});
    for (const Screen& screen : screens) {
        for (const gfx::Size size : {gfx::Size{600, 700}, gfx::Size{320, 480}}) {
            SCOPED_TRACE(std::string(screen.name) + " at " + std::to_string(int(size.width)) + " x " +
                         std::to_string(int(size.height)));
            window->resize({390, 844});
            screen.open();
            window->resize(size);
            driver.runUntilIdle();
            if (const char* dir = std::getenv("VELK_RESIZE_PICTURES")) {
                driver.savePNG(std::string(dir) + "/" + screen.name + "-" + std::to_string(int(size.width)) + ".png", 1);
            }
            for (const std::string& id : screen.fields) {
                auto field = driver.findByIdentifier(id);
                ASSERT_TRUE(field) << id;
                const gfx::Rect place = inWindow(*field);
                EXPECT_GE(place.minX(), 0) << id;
                EXPECT_LE(place.maxX(), size.width) << id;
                EXPECT_GE(place.width(), size.width - 60) << id << " follows the width";
            }
            for (const std::string& id : screen.texts) {
                auto label = std::dynamic_pointer_cast<ui::Label>(driver.findByIdentifier(id));
                ASSERT_TRUE(label) << id;
                gfx::TextOptions unlimited = label->textOptions();
                unlimited.numberOfLines = 0;
                const double needed = label->displayedText().boundingSize(label->bounds().width(), unlimited).height;
                EXPECT_LE(needed, label->bounds().height()) << id;
                EXPECT_LE(inWindow(*label).maxY(), inWindow(*label->superviewPtr()).maxY()) << id;
            }
            // The keyboard may cover the lowest control; it goes once the user is done typing.
            window->endEditing(true);
            driver.advance(1);
            auto lowest = driver.findByIdentifier(screen.lowest);
            ASSERT_TRUE(lowest) << screen.lowest;
            EXPECT_TRUE(reachable(*lowest)) << screen.lowest;
            closeAll();
        }
    }
}

TEST_F(WindowResizeTest, AScrollMadeBeforeAResizeIsKeptWhereTheContentAllows) {
    startShared();
    for (const gfx::Size size : {gfx::Size{600, 700}, gfx::Size{320, 480}, gfx::Size{600, 2000}}) {
        SCOPED_TRACE(std::to_string(int(size.width)) + " x " + std::to_string(int(size.height)));
        window->resize({390, 844});
        VelkAgentManager::open(VelkAgentManager::VelkModule::BUGS);
        driver.advance(1);
        auto form = shared().feedbackFormViewController;
        ASSERT_TRUE(form);
        ASSERT_TRUE(driver.tap(*form->commentTextView->textReason.lock()));
        driver.advance(1);
        ui::ScrollView& scroll = *form->scrollViewMain;
        const gfx::Rect area = inWindow(scroll);
        window->scroll({area.midX(), area.minY() + 10}, 0, -1000);
        ASSERT_TRUE(window->scroll({area.midX(), area.minY() + 10}, 0, 30));
        const double before = scroll.contentOffset().y;
        window->resize(size);
        driver.runUntilIdle();
        const double reachable = scroll.maximumContentOffset().y;
        EXPECT_EQ(scroll.contentOffset().y, std::min(before, reachable));
        closeAll();
    }
}

}  // namespace
}  // namespace velk
