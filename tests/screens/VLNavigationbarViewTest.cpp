/*
 * Tests the navigation bar that VLNavigationbarView::make builds from look-and-feel and branding
 * values with a weak delegate. placeBar adds the bar to the window and lays it out; the layout
 * checks find it at the top with a height set by its own content. The tests cover the close button
 * reaching the delegate, titles and fonts taken from AppManager's shared localization and font
 * family, grey used when colours are missing, and the row's position inside the safe area on two
 * phone sizes.
 */
#include <velk/screens/VLNavigationbarView.hpp>

#include <algorithm>

#include <gtest/gtest.h>

#include "screens/ScreenFixture.hpp"
#include <velk/agent/ColorHex.hpp>
#include <velk/ui/Button.hpp>
#include <velk/ui/ImageView.hpp>
#include <velk/ui/Label.hpp>
#include <velk/ui/layout/LayoutHelper.hpp>

namespace velk {
namespace {

// Counts the dismiss calls that the bar's close button makes.
class Dismissals : public VLNavigationbarDelegate {
public:
    void dismiss() override { ++count; }
    int count = 0;
};

class VLNavigationbarViewTest : public testing::ScreenFixture {
protected:
    // A bar across the top of the window, as the form places it.
    std::shared_ptr<VLNavigationbarView> placeBar(std::weak_ptr<VLNavigationbarDelegate> delegate,
                                                  const base::Value& lookAndFeel, const base::Value& branding) {
        // The delegate is passed as a weak pointer, so the bar does not keep it alive.
        auto bar = VLNavigationbarView::make(lookAndFeel, branding, std::move(delegate));
        window->addSubview(bar);
        // The insets are zero; the frame checks in the layout test show the bar's height comes
        // from its content rather than from the window.
        ui::LayoutHelper::pinEdgesToSuperview(*bar, {}, ui::LayoutHelper::Edge::bottom);
        window->layoutIfNeeded();
        return bar;
    }
};

TEST_F(VLNavigationbarViewTest, TheCloseButtonReachesTheDelegateWhileItLives) {
    auto delegate = std::make_shared<Dismissals>();
    auto bar = placeBar(delegate, sample["widgetLookAndFeel"], sample["branding"]);
    EXPECT_TRUE(driver->tap(*bar->dismissButton));
    EXPECT_EQ(delegate->count, 1);

    delegate.reset();
    // Once its delegate is gone the bar still accepts the tap; the same holds for a bar made with
    // an empty weak pointer.
    EXPECT_TRUE(driver->tap(*bar->dismissButton)) << "a bar whose delegate is gone ignores the tap";
    auto unowned = placeBar({}, sample["widgetLookAndFeel"], sample["branding"]);
    EXPECT_TRUE(driver->tap(*unowned->dismissButton));
}

TEST_F(VLNavigationbarViewTest, TextsFontsAndColoursComeFromTheTableTheHostFamilyAndTheBranding) {
    struct Case {
        const char* name;
        base::Value table;
        std::optional<std::string> family;
        std::string title, subtitle;
        std::string titleFace, subtitleFace;  // empty: the system font
    };
    // Title and subtitle sizes: with the Inter family they use Inter-Bold at 19 and Inter-Medium
    // at 17. With no family, or a family that does not exist, the system font is used, 22 for the
    // title and still bold. An empty text table gives empty texts.
    const std::vector<Case> cases{
        {"sample", sample["localeString"], "Inter", "Send us feedback", "We usually reply within two working days",
         "Inter-Bold", "Inter-Medium"},
        {"no texts, no family", base::Value::object(), std::string(), "", "", "", ""},
        {"unknown family", sample["localeString"], "NoSuchFamily", "Send us feedback",
         "We usually reply within two working days", "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // These are shared values; ScreenFixture's TearDown restores them after the test.
        AppManager::shared().localization = c.table;
        AppManager::shared().fontName = c.family;
        auto bar = placeBar({}, sample["widgetLookAndFeel"], sample["branding"]);
        EXPECT_EQ(bar->titleLabel->text(), c.title);
        EXPECT_EQ(bar->subTitleLabel->text(), c.subtitle);
        EXPECT_EQ(bar->titleLabel->font().faceName(), c.titleFace);
        EXPECT_EQ(bar->subTitleLabel->font().faceName(), c.subtitleFace);
        EXPECT_DOUBLE_EQ(bar->titleLabel->font().pointSize(), c.titleFace.empty() ? 22 : 19);
        EXPECT_DOUBLE_EQ(bar->subTitleLabel->font().pointSize(), 17);
        EXPECT_EQ(bar->titleLabel->font().isBold(), true);
        // Every case uses the sample branding, so the colours stay the same across rounds.
        EXPECT_EQ(bar->titleLabel->textColor(), colorFromHex("#FFFFFF"));
        EXPECT_EQ(bar->subTitleLabel->textColor(), colorFromHex("#E3E9FF"));
        EXPECT_EQ(bar->backgroundColor(), colorFromHex("#3A5BD9"));
        EXPECT_TRUE(bar->dismissButton->image(ui::ControlState::normal)) << "the tinted close icon";
    }
}

TEST_F(VLNavigationbarViewTest, MissingColoursAreGrey) {
    // Empty look-and-feel and branding objects leave every colour grey.
    auto bar = placeBar({}, base::Value::object(), base::Value::object());
    EXPECT_EQ(bar->backgroundColor(), gfx::Color::gray());
    EXPECT_EQ(bar->titleLabel->textColor(), gfx::Color::gray());
    EXPECT_EQ(bar->subTitleLabel->textColor(), gfx::Color::gray());
}

TEST_F(VLNavigationbarViewTest, TheRowSitsInsideTheSafeAreaAndTheLogoIsSixtyHigh) {
    for (const Phone& phone : {kTallPhone, kSmallPhone}) {
        SCOPED_TRACE(phone.size.width);
        // useWindow replaces both the window and the driver, so each phone gets a fresh layout.
        useWindow(phone);
        auto bar = placeBar({}, sample["widgetLookAndFeel"], sample["branding"]);
        const double top = phone.safeArea.top;
        // The row is as tall as its taller part: the logo, or the texts wrapped beside the logo's room.
        const double texts = bar->titleLabel->superviewPtr()->frame().height();
        // Height = safe-area top + 16 + max(60, texts) + 16. On the tall phone with texts no
        // higher than 60 that is 47 + 16 + 60 + 16 = 139.
        EXPECT_EQ(bar->frame(), (gfx::Rect{0, 0, phone.size.width, top + 16 + std::max(60.0, texts) + 16}));
        EXPECT_GE(bar->logoImage->frame().width(), 0);
        // The close button is 30 × 30, placed 16 in from the left and 16 below the safe area.
        EXPECT_EQ(bar->dismissButton->convert(bar->dismissButton->bounds(), bar.get()),
                  (gfx::Rect{16, top + 16, 30, 30}));
        EXPECT_EQ(bar->logoImage->frame().height(), 60);
        const gfx::Rect title = bar->titleLabel->convert(bar->titleLabel->bounds(), bar.get());
        // The title starts after the button and its margins: 16 + 30 + 16 = 62.
        EXPECT_EQ(title.x(), 16 + 30 + 16);
        EXPECT_LE(title.maxX(), phone.size.width - 32);
        EXPECT_TRUE(bar->clipsToBounds());
    }
}

}  // namespace
}  // namespace velk
