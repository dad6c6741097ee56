/*
 * Checks view geometry under transforms. For each parameter case, a view's transform must leave
 * bounds and center alone, turn the frame into the transformed box about the centre, and make
 * convert and convertFrom inverse. Further tests cover nested conversions through a scrolled
 * bounds origin and a half turn, and autoresizing of children when a superview's frame grows.
 */
#include <gtest/gtest.h>

#include <numbers>

#include "support/MainLoopFixture.hpp"
#include <velk/ui/Window.hpp>

using namespace velk;
using gfx::AffineTransform;
using gfx::Rect;

namespace {

// Rotations leave rounding residue in sine and cosine, so geometry is compared within this margin
// rather than exactly.
constexpr double kTolerance = 1e-9;
constexpr double kPi = std::numbers::pi;

void expectRect(const Rect& actual, const Rect& expected) {
    EXPECT_NEAR(actual.x(), expected.x(), kTolerance);
    EXPECT_NEAR(actual.y(), expected.y(), kTolerance);
    EXPECT_NEAR(actual.width(), expected.width(), kTolerance);
    EXPECT_NEAR(actual.height(), expected.height(), kTolerance);
}

struct GeometryCase {
    const char* name;
    Rect frame;
    AffineTransform transform;
    Rect expectedFrame;
    gfx::Point expectedCenter;
};

class ViewGeometry : public velk::testing::MainLoopFixture, public ::testing::WithParamInterface<GeometryCase> {};

// The transform turns the view about its centre: bounds and centre stay, frame becomes the turned box.
TEST_P(ViewGeometry, TransformKeepsBoundsAndCenterAndTurnsFrame) {
    const GeometryCase& c = GetParam();
    auto window = std::make_shared<ui::Window>(Rect{0, 0, 390, 844});
    auto view = std::make_shared<ui::View>(c.frame);
    window->addSubview(view);
    view->setTransform(c.transform);

    // Bounds keep a zero origin and the untransformed size whatever the transform.
    expectRect(view->bounds(), {0, 0, c.frame.width(), c.frame.height()});
    EXPECT_NEAR(view->center().x, c.expectedCenter.x, kTolerance);
    EXPECT_NEAR(view->center().y, c.expectedCenter.y, kTolerance);
    expectRect(view->frame(), c.expectedFrame);

    // Points of the view land inside its frame and come back unchanged.
    for (gfx::Point p : {gfx::Point{0, 0}, gfx::Point{c.frame.width(), 0}, gfx::Point{3, 5}}) {
        gfx::Point inWindow = view->convert(p, window.get());
        EXPECT_GE(inWindow.x, c.expectedFrame.minX() - kTolerance);
        EXPECT_LE(inWindow.x, c.expectedFrame.maxX() + kTolerance);
        gfx::Point back = view->convertFrom(inWindow, window.get());
        EXPECT_NEAR(back.x, p.x, kTolerance);
        EXPECT_NEAR(back.y, p.y, kTolerance);
    }
    // Removing the transform restores the frame that was set.
    view->setTransform(AffineTransform::identity());
    expectRect(view->frame(), c.frame);
}

// In floatingButton, the 84 x 18 frame at (-30, 413) has centre (12, 422); a quarter turn swaps
// the sides to 18 x 84 about that centre, giving origin (12 - 9, 422 - 42) = (3, 380). In scaled,
// 100 x 50 about (50, 25) becomes 200 x 25 at (-50, 12.5). In translated the frame shifts by (5,
// -5) but the centre stays at (5, 5).
INSTANTIATE_TEST_SUITE_P(
    Cases, ViewGeometry,
    ::testing::Values(
        GeometryCase{"identity", {10, 20, 30, 40}, AffineTransform::identity(), {10, 20, 30, 40}, {25, 40}},
        // The floating button in a 390 x 844 window.
        GeometryCase{"floatingButton", {-30, 413, 84, 18}, AffineTransform::rotation(kPi / 2), {3, 380, 18, 84}, {12, 422}},
        GeometryCase{"emptyTitleButton", {-30, 407, 30, 30}, AffineTransform::rotation(kPi / 2), {-30, 407, 30, 30}, {-15, 422}},
        GeometryCase{"rightEdge", {340, 413, 84, 18}, AffineTransform::rotation(-kPi / 2), {373, 380, 18, 84}, {382, 422}},
        GeometryCase{"scaled", {0, 0, 100, 50}, AffineTransform::scale(2, 0.5), {-50, 12.5, 200, 25}, {50, 25}},
        GeometryCase{"translated", {0, 0, 10, 10}, AffineTransform::translation(5, -5), {5, -5, 10, 10}, {5, 5}}),
    [](const auto& info) { return std::string(info.param.name); });

using ViewConversions = velk::testing::MainLoopFixture;

TEST_F(ViewConversions, NestedConversionsFollowBoundsOriginAndRotation) {
    auto window = std::make_shared<ui::Window>(Rect{0, 0, 390, 844});
    auto outer = std::make_shared<ui::View>(Rect{100, 200, 100, 100});
    auto inner = std::make_shared<ui::View>(Rect{10, 10, 20, 20});
    window->addSubview(outer);
    outer->addSubview(inner);

    // A null target gives window coordinates: the inner view at (10, 10) in the outer one at (100,
    // 200) lands at (110, 210).
    expectRect(inner->convert(inner->bounds(), nullptr), {110, 210, 20, 20});
    // Scrolling the outer view's content moves the inner view on screen.
    outer->setBounds({0, 50, 100, 100});
    expectRect(inner->convert(inner->bounds(), nullptr), {110, 160, 20, 20});
    // A half turn of the outer view mirrors the inner one about the outer centre (150, 250).
    outer->setBounds({0, 0, 100, 100});
    outer->setTransform(AffineTransform::rotation(kPi));
    // Mirroring x 110..130 about 150 gives 170..190, and y 210..230 about 250 gives 270..290.
    expectRect(inner->convert(inner->bounds(), nullptr), {170, 270, 20, 20});
    // (175, 275) is (25, 25) from the centre; the half turn makes it (-25, -25), which is (25, 25)
    // in the outer bounds and (15, 15) in the inner view.
    gfx::Point p = window->convert(gfx::Point{175, 275}, inner.get());
    EXPECT_NEAR(p.x, 15, kTolerance);
    EXPECT_NEAR(p.y, 15, kTolerance);
}

TEST_F(ViewConversions, AutoresizingFollowsTheSuperviewSize) {
    auto parent = std::make_shared<ui::View>(Rect{0, 0, 100, 100});
    auto fill = std::make_shared<ui::View>(Rect{10, 10, 80, 80});
    fill->setAutoresizingMask(ui::kFlexibleWidth | ui::kFlexibleHeight);
    auto pinnedRight = std::make_shared<ui::View>(Rect{80, 0, 10, 10});
    pinnedRight->setAutoresizingMask(ui::kFlexibleLeftMargin);
    parent->addSubview(fill);
    parent->addSubview(pinnedRight);
    // The parent grows by 100 in width and 50 in height. Fill's flexible size absorbs both (80 +
    // 100, 80 + 50), and pinnedRight's flexible left margin moves it from x 80 to 180 at unchanged
    // size.
    parent->setFrame({0, 0, 200, 150});
    expectRect(fill->frame(), {10, 10, 180, 130});
    expectRect(pinnedRight->frame(), {180, 0, 10, 10});
}

}  // namespace
