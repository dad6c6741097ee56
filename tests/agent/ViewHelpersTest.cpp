/*
 * Tests the agent's view helpers on a main loop whose clock the tests advance by hand. It covers
 * showToast's timing and layout, findPresentingController's choice among the key window's
 * controllers, and localized's lookup through the framework and host string bundles. The toast
 * fixture sizes the controller's view to a 390 x 844 window and reads the toast as that view's
 * last subview. LocalizedTest points both bundles at temporary folders and restores them, with the
 * language code, in TearDown.
 */
#include <filesystem>
#include <fstream>

#include <velk/agent/AppManager.hpp>
#include <velk/agent/Localized.hpp>
#include <velk/agent/ViewHelpers.hpp>
#include <velk/gfx/Bundle.hpp>
#include "support/MainLoopFixture.hpp"
#include "support/TempDir.hpp"
#include <velk/ui/Label.hpp>
#include <velk/ui/NavigationController.hpp>
#include <velk/ui/Window.hpp>

namespace velk {
namespace {

class ToastTest : public testing::MainLoopFixture {
protected:
    void SetUp() override {
        controller->view()->setFrame({0, 0, 390, 844});
        window->setRootViewController(controller);
    }
    std::shared_ptr<ui::Label> toast() const {
        // Relies on showToast adding its label last; the cast yields null if the last subview is
        // not a Label.
        return std::dynamic_pointer_cast<ui::Label>(controller->view()->subviews().back());
    }

    std::shared_ptr<ui::Window> window = std::make_shared<ui::Window>(gfx::Rect{0, 0, 390, 844});
    std::shared_ptr<ui::ViewController> controller = std::make_shared<ui::ViewController>();
};

TEST_F(ToastTest, FadesInStaysAndFadesOutOnTheClock) {
    int completions = 0;
    // With a 2 second duration, alpha is 0 when shown and 1 after one fade duration. It is still 1
    // after the 2 seconds and only partly faded halfway through the fade out. The label is removed
    // and the completion runs exactly once when the fade ends.
    showToast(*controller, "Saved", 2.0, [&completions] { ++completions; });
    const auto label = toast();
    ASSERT_TRUE(label);
    EXPECT_EQ(label->presentationState().alpha, 0);
    loop.advance(kToastFadeDuration);
    EXPECT_EQ(label->presentationState().alpha, 1);
    loop.advance(2.0);
    EXPECT_EQ(label->presentationState().alpha, 1);  // still up for the whole duration
    EXPECT_EQ(label->superview(), controller->view());
    loop.advance(kToastFadeDuration / 2);
    EXPECT_GT(label->presentationState().alpha, 0);
    EXPECT_LT(label->presentationState().alpha, 1);
    EXPECT_EQ(completions, 0);
    loop.advance(kToastFadeDuration / 2);
    // The completion runs only after the label has left its superview.
    EXPECT_EQ(label->superview(), nullptr);
    EXPECT_EQ(completions, 1);
}

TEST_F(ToastTest, ShortTextsHugLongOnesWrapWithinTheMargins) {
    showToast(*controller, "Saved", 1.0);
    const auto shortToast = toast();
    // The text is fitted within 350 points, which is 390 minus a 20 point margin on each side. The
    // label adds 10 points of padding left and right and 8 above and below, so its size is the
    // text's plus 20 by 16.
    const gfx::Size text = shortToast->sizeThatFits({350, 1e9});
    EXPECT_DOUBLE_EQ(shortToast->frame().width(), text.width + 20);
    EXPECT_DOUBLE_EQ(shortToast->frame().height(), text.height + 16);
    EXPECT_DOUBLE_EQ(shortToast->frame().midX(), 195);
    // Centred horizontally at 390 / 2 = 195, with its frame's y 120 points above the view's
    // bottom: 844 - 120 = 724.
    EXPECT_DOUBLE_EQ(shortToast->frame().y(), 844 - 120);
    EXPECT_EQ(shortToast->textColor(), gfx::Color::whiteColor());
    EXPECT_TRUE(shortToast->font().isBold());
    EXPECT_EQ(shortToast->font().pointSize(), 14);
    EXPECT_EQ(shortToast->layer().cornerRadius, 8);
    EXPECT_TRUE(shortToast->clipsToBounds());

    // This text is wider than 350 points, so the width is capped at 350. That places x at (390 -
    // 350) / 2 = 20, and the text wraps into a taller label than the short one.
    showToast(*controller, std::string(40, 'w') + " and a good many more words after them", 1.0);
    const auto longToast = toast();
    EXPECT_DOUBLE_EQ(longToast->frame().width(), 350);
    EXPECT_DOUBLE_EQ(longToast->frame().x(), 20);
    EXPECT_GT(longToast->frame().height(), shortToast->frame().height());
}

class PresentingControllerTest : public testing::MainLoopFixture {};

// A controller is returned only when the key window's root is a navigation controller, and then it
// is that stack's top controller.
TEST_F(PresentingControllerTest, OnlyANavigationRootOfTheKeyWindowAnswers) {
    EXPECT_EQ(findPresentingController(), nullptr);  // no key window
    auto window = std::make_shared<ui::Window>(gfx::Rect{0, 0, 390, 844});
    window->makeKeyAndVisible();
    EXPECT_EQ(findPresentingController(), nullptr);  // no root
    window->setRootViewController(std::make_shared<ui::ViewController>());
    EXPECT_EQ(findPresentingController(), nullptr);  // a plain root

    auto first = std::make_shared<ui::ViewController>();
    auto second = std::make_shared<ui::ViewController>();
    auto navigation = std::make_shared<ui::NavigationController>(first);
    window->setRootViewController(navigation);
    EXPECT_EQ(findPresentingController(), first);
    navigation->pushViewController(second);
    EXPECT_EQ(findPresentingController(), second);
    EXPECT_EQ(topViewControllerOfKeyWindow(), second);
    EXPECT_EQ(second->view()->superview(), navigation->view());
    // Popping returns the removed controller. With only the root left it returns null and keeps
    // the root's view inside the navigation view.
    EXPECT_EQ(navigation->popViewController(), second);
    EXPECT_EQ(navigation->popViewController(), nullptr);  // the root stays
    EXPECT_EQ(findPresentingController(), first);
    EXPECT_EQ(first->view()->superview(), navigation->view());

    auto other = std::make_shared<ui::Window>(gfx::Rect{0, 0, 390, 844});
    other->makeKeyAndVisible();
    EXPECT_EQ(findPresentingController(), nullptr);  // the key window moved on
}

// Strings tables in a framework bundle and a host bundle of their own.
class LocalizedTest : public ::testing::Test {
protected:
    void SetUp() override {
        // English defines greeting and shared, and German only greeting. The host table sits at
        // the host bundle's root rather than in a language folder and defines shared and
        // only.host.
        write(framework.path() + "/strings/en.lproj", "\"greeting\" = \"Hello\";\n\"shared\" = \"framework\";\n");
        write(framework.path() + "/strings/de.lproj", "\"greeting\" = \"Hallo\";\n");
        write(host.path(), "\"shared\" = \"host\";\n\"only.host\" = \"from the host\";\n");
        // The framework bundle's path is process-wide, so it is saved here and restored in
        // TearDown. The main bundle is reset to an empty path there.
        previousFramework_ = gfx::Bundle::framework().path();
        gfx::Bundle::framework().setPath(framework.path());
        gfx::Bundle::main().setPath(host.path());
    }
    void TearDown() override {
        gfx::Bundle::framework().setPath(previousFramework_);
        gfx::Bundle::main().setPath({});
        // Clearing the language code keeps later tests on the default language.
        AppManager::shared().languageCode.clear();
    }
    static void write(const std::string& folder, const std::string& table) {
        std::filesystem::create_directories(folder);
        std::ofstream(folder + "/Localizable.strings") << table;
    }

    testing::TempDir framework;
    testing::TempDir host;
    std::string previousFramework_;
};

TEST_F(LocalizedTest, ReadsTheLanguageFolderThenTheHostsBundle) {
    struct Case {
        const char* language;
        const char* key;
        const char* expected;
    };
    // When a folder exists for the language, it is the only table consulted, so German "shared"
    // returns the key itself. French has no folder and falls back to the host table, where
    // "greeting" is absent and likewise returns the key.
    const Case cases[] = {
        {"", "greeting", "Hello"},            // no language reads "en"
        {"en", "greeting", "Hello"},
        {"de", "greeting", "Hallo"},
        {"de", "shared", "shared"},           // the language folder answers alone: a missing key is the key
        {"fr", "shared", "host"},             // no folder for the language: the host's bundle
        {"fr", "greeting", "greeting"},
        {"fr", "only.host", "from the host"},
    };
    for (const Case& c : cases) {
        AppManager::shared().languageCode = c.language;
        EXPECT_EQ(localized(c.key), c.expected) << c.language << " " << c.key;
    }
}

TEST(ShippedStringsTest, EnglishTextsOfTheOlderFormsAreThere) {
    // No fixture redirects the bundles here, so these lookups read the framework bundle as already
    // configured; an unknown key returns itself.
    AppManager::shared().languageCode = "en";
    EXPECT_EQ(localized("velk_feedback_comment_alert_error"), "Please write a comment.");
    EXPECT_EQ(localized("no_such_key"), "no_such_key");
    AppManager::shared().languageCode.clear();
}

}  // namespace
}  // namespace velk
