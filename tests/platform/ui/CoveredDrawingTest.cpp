#include <gtest/gtest.h>

#include <functional>

#include <velk/gfx/Canvas.hpp>
#include <velk/ui/Renderer.hpp>
#include <velk/ui/ShapeLayer.hpp>
#include <velk/ui/Window.hpp>
#include "support/MainLoopFixture.hpp"

using namespace velk;

namespace {

constexpr double kScale = 2;

// A view that counts its drawings and paints a pattern of its own.
class CountingView : public ui::View {
public:
    using View::View;
    void draw(gfx::Canvas& canvas, const gfx::Rect& rect) const override {
        ++draws;
        canvas.fillRect({rect.x() + 5, rect.y() + 5, 30, 30}, gfx::Color::rgba(0.9, 0.2, 0.1));
    }
    mutable int draws = 0;
};

int differingPixels(const gfx::Image& a, const gfx::Image& b) {
    int n = 0;
    for (int y = 0; y < a.pixelHeight(); ++y)
        for (int x = 0; x < a.pixelWidth(); ++x) n += a.pixel(x, y) != b.pixel(x, y);
    return n;
}

// A white root with a view filling it, under whatever a test puts over it.
class CoveredDrawing : public velk::testing::MainLoopFixture {
protected:
    std::shared_ptr<ui::View> root;
    std::shared_ptr<CountingView> under;

    void SetUp() override { makeScene(); }
    void makeScene() {
        root = std::make_shared<ui::View>(gfx::Rect{0, 0, 200, 200});
        root->setBackgroundColor(gfx::Color::whiteColor());
        under = std::make_shared<CountingView>(root->bounds());
        under->setBackgroundColor(gfx::Color::rgba(0.1, 0.4, 0.9));
        root->addSubview(under);
    }
};

// What a user sees through or around a cover decides whether the view under it is drawn: never a view whose
// pixels all end up under opaque ones, always one of which a pixel might show.
TEST_F(CoveredDrawing, AViewIsDrawnWhereAndOnlyWhereSomethingOfItCanShow) {
    const gfx::Color opaque = gfx::Color::rgba(0.2, 0.7, 0.3);
    struct Case {
        const char* name;
        std::function<void(ui::View& cover, ui::View& root, velk::testing::ManualMainLoop& loop)> setUp;
        bool drawn;
    };
    const Case cases[] = {
        {"opaque square cover", [](ui::View&, ui::View&, auto&) {}, false},
        {"clear cover whose content is opaque",
         [&](ui::View& cover, ui::View&, auto&) {
             cover.setBackgroundColor(gfx::Color::clear());
             auto content = std::make_shared<ui::View>(cover.bounds());
             content->setBackgroundColor(opaque);
             cover.addSubview(content);
         },
         false},
        {"cover a little translucent", [](ui::View& cover, ui::View&, auto&) { cover.setAlpha(0.99); }, true},
        {"translucent background",
         [](ui::View& cover, ui::View&, auto&) { cover.setBackgroundColor(gfx::Color::rgba(0.2, 0.7, 0.3, 0.5)); }, true},
        {"rounded corners", [](ui::View& cover, ui::View&, auto&) { cover.layer().cornerRadius = 8; }, true},
        {"turned a little",
         [](ui::View& cover, ui::View&, auto&) { cover.setTransform(gfx::AffineTransform::rotation(0.05)); }, true},
        {"hidden", [](ui::View& cover, ui::View&, auto&) { cover.setHidden(true); }, true},
        {"edge on a part of a pixel", [](ui::View& cover, ui::View&, auto&) { cover.setFrame({0.3, 0, 200, 200}); },
         true},
        {"masked",
         [](ui::View& cover, ui::View&, auto&) {
             auto mask = std::make_shared<ui::ShapeLayer>();
             mask->path = gfx::Path::rect({0, 0, 200, 150});
             cover.layer().mask = mask;
         },
         true},
        {"fading in",
         [](ui::View& cover, ui::View&, auto& loop) {
             cover.setAlpha(0);
             ui::View::animate(1, 0, ui::AnimationCurve::linear, [&] { cover.setAlpha(1); });
             loop.advance(0.5);
         },
         true},
        {"sliding in",
         [](ui::View& cover, ui::View&, auto& loop) {
             cover.setFrame({0, 200, 200, 200});
             ui::View::animate(1, 0, ui::AnimationCurve::linear, [&] { cover.setFrame({0, 0, 200, 200}); });
             loop.advance(0.5);
         },
         true},
        {"smaller, but the clip shows no more of it",
         [](ui::View& cover, ui::View& root, auto&) {
             root.setClipsToBounds(true);
             root.setBounds({30, 30, 60, 60});
             cover.setFrame({25, 25, 80, 80});
         },
         false},
        {"smaller than what shows", [](ui::View& cover, ui::View&, auto&) { cover.setFrame({0, 0, 200, 190}); }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        makeScene();
        auto cover = std::make_shared<ui::View>(gfx::Rect{0, 0, 200, 200});
        cover->setBackgroundColor(opaque);
        root->addSubview(cover);
        c.setUp(*cover, *root, loop);
        const gfx::Image withUnder = ui::Renderer::render(*root, kScale);
        EXPECT_EQ(under->draws > 0, c.drawn);
        if (!c.drawn) {
            under->setHidden(true);
            EXPECT_EQ(differingPixels(withUnder, ui::Renderer::render(*root, kScale)), 0);
        }
    }
}

// A covered window skips its own drawing and background, not the border drawn over its subviews.
TEST_F(CoveredDrawing, ACoveredViewStillDrawsItsBorderOverTheCover) {
    auto cover = std::make_shared<ui::View>(root->bounds());
    cover->setBackgroundColor(gfx::Color::black());
    root->addSubview(cover);
    root->layer().borderWidth = 4;
    root->layer().borderColor = gfx::Color::rgba(1, 0, 0);
    gfx::Canvas canvas(root->bounds().size, kScale);
    ui::Renderer::drawContents(canvas, *root);
    EXPECT_EQ(under->draws, 0);
    EXPECT_EQ(canvas.operationCount(), 2u);  // the cover's background, the border
    const gfx::Image image = canvas.finish();
    EXPECT_EQ(image.pixel(2, 100), 0xFFFF0000);
    EXPECT_EQ(image.pixel(100, 100), 0xFF000000);
}

}  // namespace
