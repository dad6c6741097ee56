#include <gtest/gtest.h>

#include <filesystem>
#include <numbers>

#include <velk/base/FileManager.hpp>
#include <velk/gfx/Font.hpp>
#include "support/MainLoopFixture.hpp"
#include <velk/ui/Button.hpp>
#include <velk/ui/Label.hpp>
#include <velk/ui/ShapeLayer.hpp>
#include <velk/ui/Window.hpp>
#include <velk/ui/testing/Driver.hpp>

using namespace velk;

namespace {

constexpr double kScale = 2;
const gfx::Color kRed = gfx::Color::rgba(229.0 / 255, 57.0 / 255, 53.0 / 255);

class Rendering : public velk::testing::MainLoopFixture {
protected:
    std::shared_ptr<ui::Window> window = std::make_shared<ui::Window>(gfx::Rect{0, 0, 390, 844});
    ui::testing::Driver driver{window, loop.clock()};
    std::optional<gfx::Image> picture;

    void SetUp() override { window->setBackgroundColor(gfx::Color::whiteColor()); }

    // Renders, saves the PNG in the working (build) folder and reads it back, as a person would see it.
    void shoot(const std::string& name) {
        std::string path = (std::filesystem::current_path() / name).string();
        ASSERT_TRUE(driver.savePNG(path, kScale));
        auto bytes = base::FileManager::defaultManager().contents(path);
        ASSERT_TRUE(bytes);
        picture = gfx::Image::decode(*bytes, kScale);
        ASSERT_TRUE(picture);
        ASSERT_EQ(picture->pixelWidth(), 390 * kScale);
    }
    // The colour at a point of the window.
    gfx::Color at(double x, double y) const { return picture->colorAt(int(x * kScale), int(y * kScale)); }
    static bool near(const gfx::Color& a, const gfx::Color& b, double tolerance = 3.0 / 255) {
        return std::abs(a.red - b.red) <= tolerance && std::abs(a.green - b.green) <= tolerance &&
               std::abs(a.blue - b.blue) <= tolerance && std::abs(a.alpha - b.alpha) <= tolerance;
    }
    // How many pixels of a window rectangle satisfy a test.
    int count(const gfx::Rect& r, const std::function<bool(const gfx::Color&)>& test) const {
        int n = 0;
        for (int y = int(r.minY() * kScale); y < int(r.maxY() * kScale); ++y)
            for (int x = int(r.minX() * kScale); x < int(r.maxX() * kScale); ++x) n += test(picture->colorAt(x, y));
        return n;
    }
};

// A rotated, rounded, coloured button with an Inter title beside a label.
TEST_F(Rendering, RotatedRoundedButtonWithInterTitleAndLabel) {
    auto inter = gfx::Font::named("Inter-Medium", 13);
    ASSERT_TRUE(inter) << "the Inter faces (fonts-inter) must be installed";

    auto button = std::make_shared<ui::Button>(gfx::Rect{-30, 413, 84, 18});
    button->setTitle("Feedback");
    button->titleLabel()->setFont(*inter);
    button->setBackgroundColor(kRed);
    button->setTransform(gfx::AffineTransform::rotation(std::numbers::pi / 2));
    auto mask = std::make_shared<ui::ShapeLayer>();
    mask->path = gfx::Path::roundedRect(button->bounds(), gfx::CornerRadii{12, 12, 0, 0});
    button->layer().mask = mask;
    window->addSubview(button);

    auto label = std::make_shared<ui::Label>(gfx::Rect{100, 100, 200, 40});
    label->setText("Hello");
    label->setFont(gfx::Font::systemFont(28, gfx::FontWeight::bold));
    window->addSubview(label);
    shoot("ui-rotated-button.png");

    // The button stands upright at (3, 380, 18, 84); its rounded top corners turned to the right edge.
    EXPECT_TRUE(near(at(4, 382), kRed));           // square corner
    EXPECT_TRUE(near(at(20.5, 380.5), gfx::Color::whiteColor()));  // rounded corner cut away
    EXPECT_TRUE(near(at(20.5, 463.5), gfx::Color::whiteColor()));
    EXPECT_TRUE(near(at(4, 463), kRed));
    EXPECT_TRUE(near(at(45, 420), gfx::Color::whiteColor()));  // where the unturned button would lie
    EXPECT_TRUE(near(at(2, 422), gfx::Color::whiteColor()));
    // The white title runs along the middle of the button, not outside it.
    auto whitish = [](const gfx::Color& c) { return c.red > 0.9 && c.green > 0.9 && c.blue > 0.9; };
    EXPECT_GT(count({6, 390, 12, 64}, whitish), 40);
    EXPECT_EQ(count({3, 380, 2, 84}, whitish), 0);
    // The label's dark glyphs sit in its frame and nowhere to its right.
    auto dark = [](const gfx::Color& c) { return c.red < 0.3 && c.green < 0.3 && c.blue < 0.3; };
    EXPECT_GT(count({100, 100, 200, 40}, dark), 100);
    EXPECT_EQ(count({300, 90, 90, 60}, dark), 0);
}

TEST_F(Rendering, AlphaHiddenClippingBordersAndAnimations) {
    auto clipper = std::make_shared<ui::View>(gfx::Rect{10, 10, 100, 100});
    clipper->setClipsToBounds(true);
    clipper->layer().cornerRadius = 20;
    clipper->layer().borderWidth = 4;
    clipper->layer().borderColor = gfx::Color::black();
    auto overflow = std::make_shared<ui::View>(gfx::Rect{50, 50, 100, 100});
    overflow->setBackgroundColor(gfx::Color::rgba(0, 0, 1));
    clipper->addSubview(overflow);
    window->addSubview(clipper);

    auto faded = std::make_shared<ui::View>(gfx::Rect{200, 10, 50, 50});
    faded->setBackgroundColor(gfx::Color::black());
    faded->setAlpha(0.5);
    window->addSubview(faded);
    auto hidden = std::make_shared<ui::View>(gfx::Rect{300, 10, 50, 50});
    hidden->setBackgroundColor(gfx::Color::black());
    hidden->setHidden(true);
    window->addSubview(hidden);

    auto moving = std::make_shared<ui::View>(gfx::Rect{0, 300, 40, 40});
    moving->setBackgroundColor(gfx::Color::rgba(0, 1, 0));
    window->addSubview(moving);
    ui::View::animate(1, 0, ui::AnimationCurve::linear, [&] { moving->setFrame({200, 300, 40, 40}); });
    loop.advance(0.5);
    shoot("ui-effects.png");

    EXPECT_TRUE(near(at(80, 80), gfx::Color::rgba(0, 0, 1)));               // inside the clip
    EXPECT_TRUE(near(at(130, 130), gfx::Color::whiteColor()));              // clipped away
    EXPECT_TRUE(near(at(106, 106), gfx::Color::whiteColor()));              // rounded corner
    EXPECT_TRUE(near(at(11, 60), gfx::Color::black()));                     // border
    EXPECT_TRUE(near(at(225, 35), gfx::Color::white(0.5), 2.0 / 255 + 1e-9));  // half-transparent black on white
    EXPECT_TRUE(near(at(325, 35), gfx::Color::whiteColor()));
    EXPECT_TRUE(near(at(120, 320), gfx::Color::rgba(0, 1, 0)));             // halfway through the move
    EXPECT_TRUE(near(at(20, 320), gfx::Color::whiteColor()));
}

}  // namespace
