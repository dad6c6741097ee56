#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <thread>

#include "support/HostPattern.hpp"
#include "support/MainLoopFixture.hpp"
#include <velk/base/RunLoop.hpp>
#include <velk/gfx/Canvas.hpp>
#include <velk/ui/Renderer.hpp>
#include <velk/ui/Screen.hpp>
#include <velk/ui/Window.hpp>

namespace velk::ui {
namespace {

using velk::testing::HostPattern;

// A host's 120 x 80 window at 2 pixels per point with one agent view, a red box in its top left quadrant.
class HostContentTest : public velk::testing::MainLoopFixture {
protected:
    HostContentTest() {
        Screen::main().setScale(2);
        window->setBackgroundColor(gfx::Color::whiteColor());
        box->setBackgroundColor(gfx::Color::rgba(1, 0, 0));
        window->addSubview(box);
        window->makeKeyAndVisible();
    }
    ~HostContentTest() override { Screen::main().setScale(Screen::kDefaultScale); }

    // The host's quadrants everywhere but under the box, at any scale.
    static void expectPatternUnderTheBox(const gfx::Image& picture) {
        const double scale = picture.scale();
        const auto word = [&](double x, double y) { return picture.pixel(int(x * scale), int(y * scale)); };
        EXPECT_EQ(word(20, 15), 0xffff0000u) << "the agent's box on top";
        EXPECT_EQ(word(45, 5), HostPattern::kTopLeft);
        EXPECT_EQ(word(100, 20), HostPattern::kTopRight);
        EXPECT_EQ(word(10, 70), HostPattern::kBottomLeft);
        EXPECT_EQ(word(110, 75), HostPattern::kBottomRight);
    }

    std::shared_ptr<Window> window = std::make_shared<Window>(gfx::Rect{0, 0, 120, 80});
    std::shared_ptr<View> box = std::make_shared<View>(gfx::Rect{10, 10, 30, 20});
};

TEST_F(HostContentTest, TheHostsPictureLiesUnderTheAgentsViewsInEverySnapshotAtAnyScale) {
    EXPECT_EQ(window->snapshot().pixel(100, 100), 0xffffffffu) << "no host content: the window's own background";
    const struct {
        int width, height;  // the host's picture
        double snapshotScale;
    } cases[] = {{240, 160, 2}, {240, 160, 1}, {240, 160, 3}, {120, 80, 2}};
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.width << "x" << c.height << " at " << c.snapshotScale);
        window->setHostContent(HostPattern::image(c.width, c.height, 2));
        expectPatternUnderTheBox(window->snapshot(c.snapshotScale));
    }
    window->setHostContent({});
    EXPECT_EQ(window->snapshot().pixel(100, 100), 0xffffffffu) << "an empty picture draws nothing";
}

TEST_F(HostContentTest, AProviderIsAskedOnTheMainThreadAtEachDrawingAndADrawingElsewhereTakesItsLastPicture) {
    std::atomic<int> asked = 0;
    window->setHostContentProvider([&asked] {
        EXPECT_TRUE(base::RunLoop::main().isMainThread());
        ++asked;
        return HostPattern::image(240, 160, 2);
    });
    expectPatternUnderTheBox(window->snapshot());
    expectPatternUnderTheBox(window->snapshot());
    EXPECT_EQ(asked.load(), 2);

    // A recorder drawing on its own queue never calls the host there.
    gfx::Image offMain;
    std::thread([&] {
        gfx::Canvas canvas({120, 80}, 2);
        Renderer::drawContents(canvas, *window);
        offMain = canvas.finish();
    }).join();
    EXPECT_EQ(asked.load(), 2);
    expectPatternUnderTheBox(offMain);

    // A picture handed over replaces the provider.
    window->setHostContent(HostPattern::image(2, 2, 1));
    window->snapshot();
    EXPECT_EQ(asked.load(), 2);
    window->setHostContentProvider(nullptr);
    EXPECT_EQ(window->snapshot().pixel(100, 100), 0xffffffffu);
}

// A window as large as a host can make it is drawn at the scale that keeps its picture within the pixel budget, the
// same picture made smaller: the agent's views and the host's picture where they are, up to the far corner.
TEST_F(HostContentTest, AHugeWindowIsDrawnSmallerWithinThePixelBudget) {
    window->resize({Window::kMaxSide, Window::kMaxSide});
    const auto corner = std::make_shared<View>(gfx::Rect{Window::kMaxSide - 100, Window::kMaxSide - 100, 100, 100});
    corner->setBackgroundColor(gfx::Color::rgba(0, 1, 0));
    window->addSubview(corner);
    window->setHostContentProvider([] { return HostPattern::image(240, 160, 2); });
    const double scale = window->pictureScale();
    EXPECT_LT(scale, 1);
    for (const double asked : {0.0, 1.0}) {
        SCOPED_TRACE(asked);
        const gfx::Image picture = window->snapshot(asked);
        ASSERT_FALSE(picture.isEmpty());
        EXPECT_DOUBLE_EQ(picture.scale(), scale);
        EXPECT_LE(static_cast<long long>(picture.pixelWidth()) * picture.pixelHeight(), gfx::Image::kMaxPicturePixels);
        EXPECT_EQ(picture.pixelWidth(), static_cast<int>(std::ceil(Window::kMaxSide * scale - 1e-6)));
        const auto word = [&](double x, double y) { return picture.pixel(int(x * scale), int(y * scale)); };
        EXPECT_EQ(word(20, 15), 0xffff0000u) << "the agent's box";
        EXPECT_EQ(word(Window::kMaxSide - 20, Window::kMaxSide - 20), 0xff00ff00u) << "a view in the far corner";
        EXPECT_EQ(word(2000, 2000), HostPattern::kTopLeft);
        EXPECT_EQ(word(6000, 2000), HostPattern::kTopRight);
        EXPECT_EQ(word(2000, 6000), HostPattern::kBottomLeft);
        EXPECT_EQ(word(6000, 6000), HostPattern::kBottomRight);
    }
    window->resize({120, 80});
    EXPECT_EQ(window->pictureScale(), 2) << "a window of a usual size keeps the screen's scale";
    expectPatternUnderTheBox(window->snapshot());
}

}  // namespace
}  // namespace velk::ui
