/*
 * Checks how touches reach views. A parameterised suite runs Window::hitTest over a parent whose
 * child overhangs its corner, varying visibility, alpha, interaction and transform. Two
 * driver-based tests show how gesture recognisers and buttons share a touch. Every test gets a
 * fresh 390 x 844 window and a Driver that synthesises taps and drags against it on the fixture
 * loop's clock.
 */
#include <gtest/gtest.h>

#include "support/MainLoopFixture.hpp"
#include <velk/ui/Button.hpp>
#include <velk/ui/PanGestureRecognizer.hpp>
#include <velk/ui/TapGestureRecognizer.hpp>
#include <velk/ui/Window.hpp>
#include <velk/ui/testing/Driver.hpp>

using namespace velk;
using gfx::Rect;

namespace {

class TouchDelivery : public velk::testing::MainLoopFixture {
protected:
    std::shared_ptr<ui::Window> window = std::make_shared<ui::Window>(Rect{0, 0, 390, 844});
    // Declared after window because members initialise in declaration order and the driver is
    // built from window.
    ui::testing::Driver driver{window, loop.clock()};
};

// One hit-test scenario: setup alters the parent or child after both are in the window, then point
// is tested in window coordinates.
struct HitCase {
    const char* name;
    std::function<void(ui::View& parent, ui::View& child)> setup;
    gfx::Point point;
    const char* expected;  // "child", "parent" or "window"
};

class HitTesting : public TouchDelivery, public ::testing::WithParamInterface<HitCase> {};

TEST_P(HitTesting, FindsTheFrontmostViewThatTakesTouches) {
    auto parent = std::make_shared<ui::View>(Rect{100, 100, 100, 100});
    auto child = std::make_shared<ui::View>(Rect{50, 50, 100, 100});  // reaches past the parent's corner
    parent->setAccessibilityIdentifier("parent");
    child->setAccessibilityIdentifier("child");
    parent->addSubview(child);
    window->addSubview(parent);
    GetParam().setup(*parent, *child);
    // With the parent at (100, 100), the point (160, 160) is (60, 60) in the parent and (10, 10)
    // in the child, while (120, 120) is (20, 20) in the parent, short of the child's origin at 50.
    auto hit = window->hitTest(GetParam().point, nullptr);
    // A null hit is reported as "none", which no case expects.
    std::string name = hit == window ? "window" : hit ? hit->accessibilityIdentifier() : "none";
    EXPECT_EQ(name, GetParam().expected);
}

// The two alpha cases place the cutoff for taking touches between 0.005 and 0.02. In rotatedParent
// the half turn about the parent's centre (150, 150) sends (130, 130) to (70, 70) in the parent,
// inside the child, where unturned it would be (30, 30) and hit the parent. In outsideParent,
// (230, 230) is (130, 130) in the parent: inside the child but beyond the parent's bounds.
INSTANTIATE_TEST_SUITE_P(
    Cases, HitTesting,
    ::testing::Values(
        HitCase{"child", [](ui::View&, ui::View&) {}, {160, 160}, "child"},
        HitCase{"parentOnly", [](ui::View&, ui::View&) {}, {120, 120}, "parent"},
        HitCase{"hiddenChild", [](ui::View&, ui::View& c) { c.setHidden(true); }, {160, 160}, "parent"},
        HitCase{"transparentChild", [](ui::View&, ui::View& c) { c.setAlpha(0.005); }, {160, 160}, "parent"},
        HitCase{"faintChildStillHit", [](ui::View&, ui::View& c) { c.setAlpha(0.02); }, {160, 160}, "child"},
        HitCase{"childWithoutInteraction", [](ui::View&, ui::View& c) { c.setUserInteractionEnabled(false); }, {160, 160}, "parent"},
        HitCase{"parentWithoutInteraction", [](ui::View& p, ui::View&) { p.setUserInteractionEnabled(false); }, {160, 160}, "window"},
        // The part of the child outside its parent receives nothing, clipped or not.
        HitCase{"outsideParent", [](ui::View&, ui::View&) {}, {230, 230}, "window"},
        HitCase{"rotatedParent", [](ui::View& p, ui::View&) { p.setTransform(gfx::AffineTransform::rotation(3.141592653589793)); },
                {130, 130}, "child"}),
    [](const auto& info) { return std::string(info.param.name); });

// Records each began, ended or cancelled callback in order, so a test can tell whether its touch
// finished normally or was taken away.
class TouchLog : public ui::View {
public:
    using View::View;
    std::vector<std::string> log;
    void touchesBegan(const ui::TouchSet&, const ui::Event&) override { log.push_back("began"); }
    void touchesEnded(const ui::TouchSet&, const ui::Event&) override { log.push_back("ended"); }
    void touchesCancelled(const ui::TouchSet&, const ui::Event&) override { log.push_back("cancelled"); }
};

TEST_F(TouchDelivery, RecognizerPrecedence) {
    auto container = std::make_shared<ui::View>(Rect{0, 0, 390, 400});
    auto button = std::make_shared<ui::Button>(Rect{20, 20, 100, 40});
    auto plain = std::make_shared<TouchLog>(Rect{20, 100, 100, 40});
    container->addSubview(button);
    container->addSubview(plain);
    window->addSubview(container);
    int taps = 0, buttonTaps = 0;
    auto tap = std::make_shared<ui::TapGestureRecognizer>();
    // Only arrivals at the ended state are counted as taps.
    tap->addHandler([&](ui::GestureRecognizer& r) { taps += r.state() == ui::GestureRecognizer::State::ended; });
    container->addGestureRecognizer(tap);
    button->addAction([&](ui::Control&) { ++buttonTaps; }, ui::ControlEvent::touchUpInside);

    // A button takes its tap from the ancestor's tap recogniser.
    EXPECT_TRUE(driver.tap(*button));
    EXPECT_EQ(buttonTaps, 1);
    EXPECT_EQ(taps, 0);
    // A plain view loses the touch to the recogniser, which cancels it.
    EXPECT_TRUE(driver.tap(*plain));
    EXPECT_EQ(taps, 1);
    EXPECT_EQ(plain->log, (std::vector<std::string>{"began", "cancelled"}));
    // Without cancelling, both see the tap.
    tap->setCancelsTouchesInView(false);
    plain->log.clear();
    driver.tap(*plain);
    EXPECT_EQ(taps, 2);
    EXPECT_EQ(plain->log, (std::vector<std::string>{"began", "ended"}));
    // A disabled button lets the touch through to what lies behind it.
    button->setEnabled(false);
    // The tap reports false here, yet the touch still reaches the container's recogniser, which
    // counts its third tap.
    EXPECT_FALSE(driver.tap(*button));
    EXPECT_EQ(buttonTaps, 1);
    EXPECT_EQ(taps, 3);
}

TEST_F(TouchDelivery, PanTakesADragFromAButton) {
    auto button = std::make_shared<ui::Button>(Rect{20, 20, 200, 200});
    window->addSubview(button);
    std::vector<ui::ControlEvent> events;
    for (auto e : {ui::ControlEvent::touchDown, ui::ControlEvent::touchUpInside, ui::ControlEvent::touchCancel})
        button->addAction([&events, e](ui::Control&) { events.push_back(e); }, e);
    auto pan = std::make_shared<ui::PanGestureRecognizer>();
    std::vector<ui::GestureRecognizer::State> states;
    gfx::Point translation;
    pan->addHandler([&](ui::GestureRecognizer& r) {
        states.push_back(r.state());
        translation = pan->translationIn(window.get());
    });
    window->addGestureRecognizer(pan);

    // Four steps of 25 points over 0.2 s: the first move begins the pan, the other three change
    // it, and lifting ends it, giving five handler calls.
    driver.drag({50, 50}, {50, 150}, 4, 0.2);
    using S = ui::GestureRecognizer::State;
    EXPECT_EQ(states, (std::vector<S>{S::began, S::changed, S::changed, S::changed, S::ended}));
    EXPECT_DOUBLE_EQ(translation.y, 100);
    // Once the pan begins, the button's touch is cancelled, so it never reports touchUpInside.
    EXPECT_EQ(events, (std::vector<ui::ControlEvent>{ui::ControlEvent::touchDown, ui::ControlEvent::touchCancel}));
    EXPECT_NEAR(pan->velocityIn(window.get()).y, 500, 1e-6);  // 25 points per 0.05 s

    // A small wobble is still a tap for the button.
    events.clear();
    // A move of (4, 2) over two steps stays small enough that the pan never begins, so the button
    // keeps the touch and completes it inside.
    driver.drag({50, 50}, {54, 52}, 2, 0.1);
    EXPECT_EQ(events, (std::vector<ui::ControlEvent>{ui::ControlEvent::touchDown, ui::ControlEvent::touchUpInside}));
}

}  // namespace
