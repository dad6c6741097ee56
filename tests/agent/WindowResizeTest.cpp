#include <cstdio>
#include <cstdlib>
#include <functional>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "AgentFixture.hpp"
#include <velk/agent/AppManager.hpp>
#include <velk/agent/ColorHex.hpp>
#include <velk/agent/ConfigurationDocument.hpp>
#include <velk/legacy/FeatureFeedbackView.hpp>
#include <velk/legacy/FeedbackFormView.hpp>
#include <velk/legacy/ReportBugFormView.hpp>
#include <velk/screens/FeedbackFormViewController.hpp>
#include <velk/screens/FeedbackView.hpp>
#include <velk/screens/VLNavigationbarView.hpp>
#include <velk/screens/ViewThanks.hpp>
#include <velk/screens/ViewTextArea.hpp>
#include <velk/screens/ViewTextField.hpp>
#include <velk/ui/Control.hpp>
#include <velk/ui/ImageView.hpp>
#include <velk/ui/Keyboard.hpp>
#include <velk/ui/Label.hpp>
#include <velk/ui/ScrollView.hpp>
#include <velk/ui/TextField.hpp>
#include <velk/ui/TextView.hpp>
#include <velk/ui/testing/Driver.hpp>

namespace velk {
namespace {

using base::Value;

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
    // Pairs of views one above the other: the second starts below the first's bottom.
    std::vector<std::pair<std::string, std::string>> stacked = {};
};

// Every screen the agent shows, opened at 390 x 844 and resized as a host's window is.
class WindowResizeTest : public testing::AgentFixture {
protected:
    VelkAgentManager& shared() { return *app().velkAgentManager; }

    void startShared(const Value& changes = Value::object()) {
        server.setConfig(sampleWith(changes));
        ASSERT_TRUE(std::get<0>(start(shared(), window).last()));
    }

    void TearDown() override {
        closeLegacyForms();
        shared().reportBugFormView.reset();
        shared().featureFeedbackView.reset();
        shared().feedbackFormView.reset();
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

    // The shown views' places, one line each in tree order: a screen laid out at a size, whatever sizes came before.
    static std::vector<std::string> layoutOf(const ui::View& root) {
        std::vector<std::string> lines;
        const std::function<void(const ui::View&, int)> walk = [&](const ui::View& view, int depth) {
            if (view.isHidden()) return;
            const gfx::Rect f = view.frame();
            char line[256];
            std::snprintf(line, sizeof line, "%*s%s %s %.1f %.1f %.1f %.1f", depth * 2, "", view.className().c_str(),
                          view.accessibilityIdentifier().c_str(), f.x(), f.y(), f.width(), f.height());
            std::string text = line;
            if (const auto* scroll = dynamic_cast<const ui::ScrollView*>(&view)) {
                std::snprintf(line, sizeof line, " content %.1f x %.1f", scroll->contentSize().width,
                              scroll->contentSize().height);
                text += line;
            }
            lines.push_back(text);
            for (const auto& child : view.subviews()) walk(*child, depth + 1);
        };
        walk(root, 0);
        return lines;
    }

    // True when the input being edited shows its first line between the top of its scroll view and the keyboard.
    bool editedInputInSight() {
        auto input = window->firstResponder();
        if (!input) return true;
        ui::Keyboard& keyboard = ui::Keyboard::of(*window);
        const double bottom = keyboard.isVisible() ? keyboard.frame().minY() : window->bounds().height();
        const ui::ScrollView* scroll = scrollViewOf(*input);
        const double top = scroll ? inWindow(*scroll).minY() : 0;
        const gfx::Rect place = inWindow(*input);
        const double firstLine = std::min(place.height(), 30.0);
        return place.minY() >= top && place.minY() + firstLine <= bottom;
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
        closeLegacyForms();
        server.clearFaults();
        if (auto root = window->rootViewController(); root && root->presentedViewController()) root->dismiss(false);
        driver.advance(1);
    }

    void closeLegacyForms() {
        for (LegacyFormView* legacy : std::initializer_list<LegacyFormView*>{
                 shared().reportBugFormView.get(), shared().featureFeedbackView.get(), shared().feedbackFormView.get()})
            if (legacy) legacy->closeView();
    }

    // An older form as a host shows it: made from its interface file at the window's size and kept in the
    // manager's field for its kind.
    template <class Form>
    std::shared_ptr<Form> openLegacy(std::shared_ptr<Form> VelkAgentManager::*field) {
        auto form = ui::View::loadFromNib<Form>();
        form->setFrame(window->bounds());
        form->mainWindow = window;
        form->delegate = shared().shared_from_this();
        form->detailDictionay = shared().detailDictionay;
        window->addSubview(form);
        shared().*field = form;
        form->updateFeedbackForm();
        driver.advance(1);
        return form;
    }

    // The shared agent, started against a server whose feedback form asks for categories first.
    void startDynamic() {
        startShared({{"feedbackSettings", [&] {
                          Value settings = devserver::DevServer::sampleConfig()["feedbackSettings"];
                          settings["type"] = "DYNAMIC";
                          return settings;
                      }()}});
    }

    // Opens the form and waits for its logo from the server, which takes its room in the header.
    void openForm(VelkAgentManager::VelkModule module) {
        VelkAgentManager::open(module);
        driver.advance(1);
        ASSERT_TRUE(waitUntil([this] {
            auto form = shared().feedbackFormViewController;
            return form && form->navigationView->logoWidthConstraint;
        }));
        driver.advance(1);
    }

    // Opens the form with another logo address than the server's, without waiting for the picture.
    void openWithLogo(VelkAgentManager::VelkModule module, const std::string& logo) {
        const Value kept = shared().detailDictionay;
        shared().detailDictionay["logo"] = logo;
        VelkAgentManager::open(module);
        shared().detailDictionay = kept;
        driver.advance(1);
        // The picture of the host's screen the form opened with, which comes from a queue of its own.
        ASSERT_TRUE(waitUntil([this] {
            auto picture = std::dynamic_pointer_cast<ui::ImageView>(driver.findByIdentifier("velk.attachment.screenshot"));
            return picture && picture->image();
        }));
        driver.advance(1);
    }

    // The header's logo never takes a negative width, whether its picture is absent, loading or shown.
    void expectLogoWidthNotNegative() {
        if (auto form = shared().feedbackFormViewController) {
            EXPECT_GE(form->navigationView->logoImage->frame().width(), 0)
                << "logo at " << window->bounds().width() << " x " << window->bounds().height();
        }
    }

    // Every screen the agent shows, opened in the started agent's window.
    std::vector<Screen> shownScreens() {
        const std::vector<std::string> formFields{"velk.form.email", "velk.form.comment", "velk.form.submit"};
        return {
            {"chooser", [this] { shared().openFeedbackInfo(); driver.advance(1); }, {"velk.chooser.bugs"},
             "velk.chooser.feature", {"velk.chooser.title", "velk.chooser.subtitle"}},
            {"bug",
             [this] {
                 openForm(VelkAgentManager::VelkModule::BUGS);
                 auto comment = shared().feedbackFormViewController->commentTextView->textReason.lock();
                 ASSERT_TRUE(comment->becomeFirstResponder());
                 driver.advance(1);
             },
             {"velk.form.email", "velk.form.category", "velk.form.comment", "velk.form.submit"}, "velk.form.submit"},
            {"bug, logo absent",
             [this] { openWithLogo(VelkAgentManager::VelkModule::BUGS, ""); },
             {"velk.form.email", "velk.form.category", "velk.form.comment", "velk.form.submit"}, "velk.form.submit"},
            {"bug, logo downloading",
             [this] {
                 // Its picture is held back past the test's end: the header stays as it is while it loads.
                 server.setFault(devserver::Route::asset, devserver::Fault::delayed(600));
                 openWithLogo(VelkAgentManager::VelkModule::BUGS, server.baseURL() + "/assets/logo.png");
             },
             {"velk.form.email", "velk.form.category", "velk.form.comment", "velk.form.submit"}, "velk.form.submit"},
            {"bug, e-mail edited",
             [this] {
                 openForm(VelkAgentManager::VelkModule::BUGS);
                 auto email = shared().feedbackFormViewController->emailTextField->textFieldMessage.lock();
                 ASSERT_TRUE(email->becomeFirstResponder());
                 driver.advance(1);
             },
             formFields, "velk.form.submit"},
            {"category panel", [this] { openForm(VelkAgentManager::VelkModule::FEEDBACK); }, {"velk.categoryPanel"},
             "velk.categoryPanel.next"},
            {"feedback",
             [this] {
                 openForm(VelkAgentManager::VelkModule::FEEDBACK);
                 ASSERT_TRUE(driver.tap(*driver.findByText("Design")->superview()));
                 ASSERT_TRUE(driver.tap(*driver.findByIdentifier("velk.categoryPanel.next")));
                 driver.advance(1);
             },
             formFields, "velk.form.submit"},
            {"audio dialog",
             [this] {
                 openForm(VelkAgentManager::VelkModule::BUGS);
                 shared().feedbackFormViewController->handleRecordPermission(true);
                 driver.advance(1);
             },
             {"velk.audioDialog"}, "velk.audioDialog.start", {}, {{"velk.audioDialog.header", "velk.audioDialog.card"}}},
            {"survey",
             [this] {
                 shared().presentSurvey();
                 driver.advance(1);
                 // Its submit button comes alive with the questions from the server.
                 ASSERT_TRUE(waitUntil([this] {
                     auto submit = std::dynamic_pointer_cast<ui::Control>(driver.findByIdentifier("velk.survey.submit"));
                     return submit && submit->isEnabled();
                 }));
             },
             {"velk.survey.list"}, "velk.survey.submit"},
            {"feature", [this] { openForm(VelkAgentManager::VelkModule::FEATURE_REQUEST); }, formFields, "velk.form.submit"},
            {"thanks",
             [this] {
                 shared().showSurvey = true;
                 shared().stringFeedbackType = "reportBug";
                 shared().showThankYouView();
                 driver.advance(1);
             },
             {"velk.thanks.title", "velk.thanks.survey"}, "velk.thanks.skip"},
            {"legacy bug", [this] { openLegacy(&VelkAgentManager::reportBugFormView); }, {"velk.legacy.message"},
             "velk.legacy.submit"},
            {"legacy feature", [this] { openLegacy(&VelkAgentManager::featureFeedbackView); }, {"velk.legacy.message"},
             "velk.legacy.submit"},
            {"legacy rated",
             [this] {
                 // One star opens the detailed section, with its fields and attachment actions.
                 auto form = openLegacy(&VelkAgentManager::feedbackFormView);
                 ASSERT_TRUE(driver.tap(*driver.findByIdentifier("velk.legacy.star1")));
                 ASSERT_FALSE(form->viewInner->isHidden());
                 driver.advance(1);
             },
             {}, "velk.legacy.submit"},
        };
    }

    ui::testing::Driver driver{window, loop.clock()};
};

TEST_F(WindowResizeTest, EveryScreenLaysOutAtTheNewSizeAndScrollsWhatNoLongerFits) {
    startDynamic();
    for (const Screen& screen : shownScreens()) {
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
            for (const auto& [upper, lower] : screen.stacked) {
                auto above = driver.findByIdentifier(upper), below = driver.findByIdentifier(lower);
                ASSERT_TRUE(above && below) << upper << ", " << lower;
                EXPECT_LE(inWindow(*above).maxY(), inWindow(*below).minY()) << lower << " covers " << upper;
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

TEST_F(WindowResizeTest, EveryScreenAfterAnySequenceOfSizesLaysOutAsWhenOpenedFreshAtTheLast) {
    const std::vector<std::vector<gfx::Size>> sequences{
        {{320, 844}, {390, 844}},
        {{320, 480}},
        {{320, 480}, {1024, 768}, {390, 844}},
        {{0, 0}, {8000, 8000}, {1, 5000}, {5000, 1}, {390, 844}},
    };
    startDynamic();
    for (const Screen& screen : shownScreens()) {
        for (const std::vector<gfx::Size>& sizes : sequences) {
            const gfx::Size last = sizes.back();
            std::string trace = screen.name;
            for (const gfx::Size size : sizes) trace += " -> " + std::to_string(int(size.width)) + " x " + std::to_string(int(size.height));
            SCOPED_TRACE(trace);
            window->resize(last);
            screen.open();
            driver.runUntilIdle();
            const std::vector<std::string> fresh = layoutOf(*window);
            EXPECT_TRUE(editedInputInSight()) << "opened fresh";
            expectLogoWidthNotNegative();
            closeAll();
            window->resize({390, 844});
            screen.open();
            for (const gfx::Size size : sizes) {
                window->resize(size);
                driver.runUntilIdle();
                expectLogoWidthNotNegative();
            }
            if (const char* dir = std::getenv("VELK_RESIZE_PICTURES")) {
                driver.savePNG(std::string(dir) + "/" + trace + ".png", 1);
            }
            const std::vector<std::string> resized = layoutOf(*window);
            EXPECT_TRUE(editedInputInSight()) << "resized";
            closeAll();
            std::size_t differ = 0;
            while (differ < std::min(fresh.size(), resized.size()) && fresh[differ] == resized[differ]) ++differ;
            EXPECT_EQ(differ, std::max(fresh.size(), resized.size()))
                << "first difference:\n fresh:   " << (differ < fresh.size() ? fresh[differ] : "(none)")
                << "\n resized: " << (differ < resized.size() ? resized[differ] : "(none)");
        }
    }
}

// The comment being typed, scrolled a little: a resize keeps the user's scroll where the content allows, unless
// the comment would then lie under the keyboard; it is brought back into sight then.
TEST_F(WindowResizeTest, AScrollMadeBeforeAResizeIsKeptWhereTheContentAllowsAndTheCommentShows) {
    struct Case {
        gfx::Size size;
        bool kept;
    };
    startShared();
    for (const Case& c : {Case{{600, 700}, false}, Case{{320, 480}, false}, Case{{600, 2000}, true}}) {
        SCOPED_TRACE(std::to_string(int(c.size.width)) + " x " + std::to_string(int(c.size.height)));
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
        window->resize(c.size);
        driver.runUntilIdle();
        const double reachable = scroll.maximumContentOffset().y;
        EXPECT_EQ(scroll.contentOffset().y == std::min(before, reachable), c.kept) << scroll.contentOffset().y;
        EXPECT_TRUE(editedInputInSight());
        closeAll();
    }
}

}  // namespace
}  // namespace velk
