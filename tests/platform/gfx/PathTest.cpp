/*
 * Tests Path geometry: which points a filled path holds under non-zero winding, which way addArc
 * turns, and how roundedRect limits radii. It also tests where placeContent puts content of a
 * given size in a rectangle for each ContentMode, and when isRect reports a plain rectangle. Each
 * test is a table of cases checked in one loop.
 */
#include <gtest/gtest.h>

#include <numbers>

#include <velk/gfx/ContentMode.hpp>
#include <velk/gfx/Path.hpp>

using velk::gfx::ContentMode;
using velk::gfx::CornerRadii;
using velk::gfx::Path;
using velk::gfx::Point;
using velk::gfx::Rect;

TEST(PathTest, ContainsFollowsRoundedCornersAndHoles) {
    // Only the first radius is set, and the cases show it rounds the top-left corner: (2, 2) falls
    // outside while (98, 2) stays in.
    Path rounded = Path::roundedRect({0, 0, 100, 50}, CornerRadii{25, 0, 0, 0});
    Path ring = Path::ellipse({0, 0, 100, 100});
    Path hole;
    hole.addArc({50, 50}, 20, 0, 2 * std::numbers::pi, false);  // opposite direction: a hole under non-zero winding
    ring.append(hole);
    struct Case {
        const Path* path;
        Point p;
        bool inside;
    } cases[] = {
        {&rounded, {2, 2}, false},     // cut corner
        {&rounded, {98, 2}, true},     // square corner
        {&rounded, {50, 25}, true},
        {&rounded, {101, 25}, false},
        {&ring, {50, 50}, false},
        {&ring, {50, 20}, true},
        {&ring, {5, 5}, false},
    };
    // The hole has radius 20 around (50, 50), so (50, 20), 30 from the centre, lies in the ring.
    // (5, 5), about 64 from the centre, lies outside the ellipse of radius 50.
    for (const auto& c : cases) EXPECT_EQ(c.path->contains(c.p), c.inside) << c.p.x << "," << c.p.y;
}

TEST(PathTest, ArcsRunOnScreenDirectionAndRadiiAreLimited) {
    Path quarter;
    quarter.addArc({0, 0}, 10, 0, std::numbers::pi / 2, true);  // clockwise on screen: from +x down to +y
    ASSERT_TRUE(quarter.currentPoint());
    EXPECT_NEAR(quarter.currentPoint()->x, 0, 1e-9);
    EXPECT_NEAR(quarter.currentPoint()->y, 10, 1e-9);
    EXPECT_NEAR(quarter.bounds().maxY(), 10, 1e-9);
    // The clockwise quarter stays in the lower right quadrant, so its bounds never go above y = 0.
    EXPECT_GE(quarter.bounds().minY(), -1e-9);

    Path other;
    other.addArc({0, 0}, 10, 0, std::numbers::pi / 2, false);  // the long way round, through -y
    EXPECT_NEAR(other.bounds().minY(), -10, 0.6);

    // A radius larger than half the side turns into a capsule, never a bow tie.
    Path pill = Path::roundedRect({0, 0, 100, 20}, 50);
    // The radius 50 is limited to half the 20-high side, 10, so the ends become semicircles, the
    // bounds stay the rectangle's and (1, 1) is cut off.
    EXPECT_EQ(pill.bounds(), (Rect{0, 0, 100, 20}));
    EXPECT_TRUE(pill.contains({50, 10}));
    EXPECT_FALSE(pill.contains({1, 1}));
}

TEST(PathTest, ContentPlacement) {
    struct Case {
        ContentMode mode;
        Rect expected;
    } cases[] = {
        {ContentMode::scaleToFill, {10, 10, 100, 50}},
        {ContentMode::scaleAspectFit, {35, 10, 50, 50}},
        {ContentMode::scaleAspectFill, {10, -15, 100, 100}},
        {ContentMode::center, {50, 25, 20, 20}},
        {ContentMode::top, {50, 10, 20, 20}},
        {ContentMode::bottomRight, {90, 40, 20, 20}},
        {ContentMode::left, {10, 25, 20, 20}},
    };
    // Places 20 x 20 content in {10, 10, 100, 50}. Aspect fit scales by min(100/20, 50/20) = 2.5
    // to 50 x 50, centred at x = 10 + 25 = 35. Aspect fill scales by 5 to 100 x 100 at y = 10 - 25
    // = -15. bottomRight puts it at 10 + 100 - 20 = 90, 10 + 50 - 20 = 40.
    for (const auto& c : cases)
        EXPECT_EQ(velk::gfx::placeContent(c.mode, {20, 20}, {10, 10, 100, 50}), c.expected) << int(c.mode);
}

// Canvases take a plain rectangle's fast ways (opaque cover, pixel-box clip) only for a path that is one.
TEST(PathTest, IsRectOnlyForThePathARectangleMakes) {
    Path turned = Path::rect({0, 0, 10, 20});
    // A rotation by 0.3 radians keeps four corners and a closed figure but not axis-aligned sides,
    // so the path is no longer a rectangle.
    turned.apply(velk::gfx::AffineTransform::rotation(0.3));
    Path open;
    open.moveTo({0, 0});
    open.lineTo({10, 0});
    open.lineTo({10, 10});
    open.lineTo({0, 10});
    Path twice = Path::rect({0, 0, 10, 10});
    twice.addRect({20, 20, 5, 5});
    const struct {
        const char* name;
        Path path;
        bool isRect;
    } cases[] = {
        {"rect", Path::rect({1, 2, 30, 40}), true},
        {"rect of negative size", Path::rect({30, 40, -30, -40}), true},
        {"empty", Path(), false},
        {"rounded", Path::roundedRect({0, 0, 10, 10}, 2), false},
        {"turned", turned, false},
        {"not closed", open, false},
        {"two rects", twice, false},
    };
    // A rectangle of negative size still counts. Four lines without a close, two rectangles in one
    // path and the empty path do not.
    for (const auto& c : cases) EXPECT_EQ(c.path.isRect(), c.isRect) << c.name;
}
