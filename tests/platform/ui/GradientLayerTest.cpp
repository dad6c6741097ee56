#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include <velk/ui/GradientLayer.hpp>
#include <velk/ui/Renderer.hpp>
#include <velk/ui/Slider.hpp>
#include <velk/ui/View.hpp>

namespace velk::ui {
namespace {

std::vector<Layer*> order(const Layer& layer) {
    std::vector<Layer*> layers;
    for (const auto& sublayer : layer.sublayers()) layers.push_back(sublayer.get());
    return layers;
}

TEST(LayerInsertion, ALayerGoesAtItsIndexAndMovesWhenInsertedAgain) {
    Layer host;
    auto a = std::make_shared<Layer>(), b = std::make_shared<Layer>(), c = std::make_shared<Layer>();
    host.addSublayer(a);
    host.insertSublayer(b, 0);
    EXPECT_EQ(order(host), (std::vector<Layer*>{b.get(), a.get()}));
    host.insertSublayer(c, 1);
    EXPECT_EQ(order(host), (std::vector<Layer*>{b.get(), c.get(), a.get()}));
    host.insertSublayer(b, 99);  // past the end: in front
    EXPECT_EQ(order(host), (std::vector<Layer*>{c.get(), a.get(), b.get()}));
    EXPECT_EQ(b->superlayer(), &host);

    Layer other;
    other.insertSublayer(a, 0);  // taken out of its old place
    EXPECT_EQ(order(host), (std::vector<Layer*>{c.get(), b.get()}));
    EXPECT_EQ(a->superlayer(), &other);
}

bool near(gfx::Color a, gfx::Color b) {
    return std::abs(a.red - b.red) < 0.03 && std::abs(a.green - b.green) < 0.03 && std::abs(a.blue - b.blue) < 0.03 &&
           std::abs(a.alpha - b.alpha) < 0.03;
}

TEST(GradientLayerDrawing, ColoursBlendAlongTheLineInsideTheRoundedOutline) {
    auto view = std::make_shared<View>(gfx::Rect{0, 0, 120, 40});
    auto gradient = std::make_shared<GradientLayer>();
    gradient->colors = {gfx::Color::rgba(1, 0, 0), gfx::Color::rgba(0, 0, 1)};
    gradient->startPoint = {0, 0.5};
    gradient->endPoint = {1, 0.5};
    gradient->frame = {10, 10, 100, 20};
    gradient->cornerRadius = 10;
    view->layer().addSublayer(gradient);

    const gfx::Image picture = Renderer::render(*view, 1);
    EXPECT_TRUE(near(picture.colorAt(11, 20), gfx::Color::rgba(0.99, 0, 0.01)));
    EXPECT_TRUE(near(picture.colorAt(60, 20), gfx::Color::rgba(0.5, 0, 0.5)));
    EXPECT_TRUE(near(picture.colorAt(108, 20), gfx::Color::rgba(0.02, 0, 0.98)));
    EXPECT_EQ(picture.colorAt(10, 10).alpha, 0);  // the rounded corner
    EXPECT_EQ(picture.colorAt(60, 5).alpha, 0);   // outside the frame

    gradient->locations = {0.5, 1};  // red until the middle
    EXPECT_TRUE(near(Renderer::render(*view, 1).colorAt(40, 20), gfx::Color::rgba(1, 0, 0)));
}

TEST(GradientLayerDrawing, ASliderDrawsItsThumbOverLayersInsertedBelowIt) {
    auto slider = std::make_shared<Slider>(gfx::Rect{0, 0, 200, 40});
    slider->setThumbTintColor(gfx::Color::rgba(0, 1, 0));
    auto cover = std::make_shared<Layer>();
    cover->backgroundColor = gfx::Color::rgba(1, 0, 0);
    cover->frame = {0, 0, 200, 40};
    slider->layer().insertSublayer(cover, 0);

    const gfx::Image picture = Renderer::render(*slider, 1);
    const gfx::Rect thumb = slider->thumbRect(slider->bounds(), slider->trackRect(slider->bounds()), 0);
    EXPECT_TRUE(near(picture.colorAt(int(thumb.midX()), int(thumb.midY())), gfx::Color::rgba(0, 1, 0)));
    EXPECT_TRUE(near(picture.colorAt(150, 5), gfx::Color::rgba(1, 0, 0)));
}

}  // namespace
}  // namespace velk::ui
