/*
 * Checks the star rating control and a slider subclass. It covers rounding and clamping of values,
 * touch and drag input, valueChanged events, drawing with a tint or with images, and how the
 * slider maps a finger to a value. The fixture gives each touch test a shown window and a Driver
 * that sends touches to it through the loop's clock.
 */
#include <gtest/gtest.h>

#include "platform/ui/GeometryPrinting.hpp"
#include "support/MainLoopFixture.hpp"
#include <velk/ui/Renderer.hpp>
#include <velk/ui/Slider.hpp>
#include <velk/ui/StarRatingView.hpp>
#include <velk/ui/Window.hpp>
#include <velk/ui/testing/Driver.hpp>

namespace velk::ui {
namespace {

class ControlsTest : public velk::testing::MainLoopFixture {
protected:
    void SetUp() override { window->makeKeyAndVisible(); }

    std::shared_ptr<Window> window = std::make_shared<Window>(gfx::Rect{0, 0, 390, 844});
    // Members are initialized in declaration order, so window must stay declared above driver, or
    // the driver would receive a null window.
    ui::testing::Driver driver{window, loop.clock()};
};

// A plain TEST, because setting values and measuring need no window or driver.
TEST(StarRatingViewTest, ValuesStayWithinTheBoundsOnWholeOrHalfStars) {
    struct Case {
        bool half;
        double minimum;
        double set;
        double expected;
    };
    // Whole stars round to the nearest star (2.4 gives 2, 2.6 gives 3). Half stars round to the
    // nearest half (2.3 gives 2.5, 4.74 gives 4.5). Every value is clamped to the minimum and to
    // the default maximum of 5.
    const Case cases[] = {
        {false, 0, -1, 0}, {false, 0, 2.4, 2}, {false, 0, 2.6, 3}, {false, 0, 7, 5},
        {true, 0, 2.3, 2.5}, {true, 0, 4.74, 4.5}, {false, 1, 0, 1}, {true, 0, 5.2, 5},
    };
    for (const Case& item : cases) {
        StarRatingView stars;
        stars.setAllowsHalfStars(item.half);
        stars.setMinimumValue(item.minimum);
        stars.setValue(item.set);
        EXPECT_EQ(stars.value(), item.expected) << item.set << (item.half ? " half" : " whole");
    }
    StarRatingView stars;
    // Five 30-wide stars with four 5-point gaps: 5 * 30 + 4 * 5 = 170.
    EXPECT_EQ(stars.intrinsicContentSize(), (gfx::Size{170, 30}));
    // A lower maximum clamps later values too: 5 becomes 3.
    stars.setMaximumValue(3);
    stars.setValue(5);
    EXPECT_EQ(stars.value(), 3);
}

TEST_F(ControlsTest, TouchingTheStarsSetsTheValueAndSendsValueChanged) {
    auto stars = std::make_shared<StarRatingView>(gfx::Rect{20, 100, 170, 30});  // stars 30 wide, 5 apart
    window->addSubview(stars);
    int events = 0;
    stars->addAction([&](Control&) { ++events; }, ControlEvent::valueChanged);
    // The third star spans x 90 to 120 in the window, so 105 is its middle.
    driver.tapAt({20 + 2 * 35 + 15, 115});  // the middle of the third star
    EXPECT_EQ(stars->value(), 3);
    EXPECT_EQ(events, 1);
    // x 110 still lands in the third star, so the value stays 3 and no event is counted.
    driver.tapAt({20 + 2 * 35 + 20, 115});  // the same value again: nothing sent
    EXPECT_EQ(events, 1);

    stars->setAllowsHalfStars(true);
    // The second star spans 55 to 85, so x 60 falls in its left half and gives 1.5.
    driver.tapAt({20 + 35 + 5, 115});  // the left half of the second star
    EXPECT_EQ(stars->value(), 1.5);
    // The drag ends at x 185, inside the right half of the last star (160 to 190), so the value is
    // 5.
    driver.drag({25, 115}, {185, 115});
    EXPECT_EQ(stars->value(), 5);

    // A disabled control ignores the tap, which would otherwise set the value to 1.
    stars->setEnabled(false);
    driver.tapAt({25, 115});
    EXPECT_EQ(stars->value(), 5);
}

TEST_F(ControlsTest, StarsDrawInTheTintOrWithTheirImages) {
    auto stars = std::make_shared<StarRatingView>(gfx::Rect{0, 0, 170, 30});
    stars->setTintColor(gfx::Color::rgba(1, 0, 0));
    stars->setValue(2);
    // Rendered at scale 1, so pixel coordinates equal points. Star 1 spans 0 to 30 and is filled
    // at value 2; star 5 spans 140 to 170.
    gfx::Image drawn = Renderer::render(*stars, 1);
    EXPECT_EQ(drawn.colorAt(15, 17), gfx::Color::rgba(1, 0, 0));  // inside a filled star
    EXPECT_EQ(drawn.colorAt(155, 17).alpha, 0);                    // inside an empty one

    // Builds a 4x4 opaque image of one colour by writing each 32-bit pixel, with alpha in the top
    // byte and red, green and blue below it.
    auto solid = [](gfx::Color color) {
        gfx::Image image(4, 4);
        for (int y = 0; y < 4; ++y) {
            for (int x = 0; x < 4; ++x) {
                auto* pixel = reinterpret_cast<std::uint32_t*>(image.mutableBytes() + y * image.stride()) + x;
                *pixel = 0xFF000000u | (std::uint32_t(color.red * 255) << 16) | (std::uint32_t(color.green * 255) << 8) |
                         std::uint32_t(color.blue * 255);
            }
        }
        return image;
    };
    stars->setFilledStarImage(solid(gfx::Color::rgba(0, 1, 0)));
    stars->setEmptyStarImage(solid(gfx::Color::rgba(0, 0, 1)));
    drawn = Renderer::render(*stars, 1);
    EXPECT_EQ(drawn.colorAt(15, 15), gfx::Color::rgba(0, 1, 0));
    EXPECT_EQ(drawn.colorAt(155, 15), gfx::Color::rgba(0, 0, 1));
}

// Moves its track as the survey's thin slider does.
class ThinSlider : public Slider {
public:
    using Slider::Slider;
    // Keeps the base track's x and width but makes the track 8 tall and centres it vertically.
    gfx::Rect trackRect(const gfx::Rect& bounds) const override {
        gfx::Rect base = Slider::trackRect(bounds);
        return {base.x(), bounds.midY() - 4, base.width(), 8};
    }
};

TEST_F(ControlsTest, SliderFollowsTheFingerWithinItsRange) {
    auto slider = std::make_shared<ThinSlider>(gfx::Rect{20, 200, 304, 31});
    slider->setMinimumValue(0);
    slider->setMaximumValue(10);
    // 12 is above the maximum and is clamped to 10.
    slider->setValue(12);
    EXPECT_EQ(slider->value(), 10);
    slider->setValue(0);
    window->addSubview(slider);
    // The bounds are 31 tall, so midY is 15.5 and the track starts at 15.5 - 4 = 11.5.
    EXPECT_EQ(slider->trackRect(slider->bounds()), (gfx::Rect{2, 11.5, 300, 8}));
    EXPECT_EQ(slider->thumbRect(slider->bounds(), slider->trackRect(slider->bounds()), 10).x(), 274);

    std::vector<double> sent;
    slider->addAction([&](Control& c) { sent.push_back(static_cast<Slider&>(c).value()); }, ControlEvent::valueChanged);
    // From the thumb at 0 (centre x 36 in the window) to where 5 lies (centre of the track).
    driver.drag({36, 215}, {172, 215}, 4);
    // x 172 is the track's centre in the window: 20 + 2 + 300 / 2. At the middle of 0 to 10 that
    // gives 5.
    EXPECT_EQ(slider->value(), 5);
    EXPECT_EQ(sent.size(), 4u);  // continuous: every move (the touch on the thumb changed nothing)

    sent.clear();
    // Not continuous: a single valueChanged is sent, when the drag ends, carrying the final value.
    slider->setContinuous(false);
    driver.drag({172, 215}, {308, 215}, 4);
    EXPECT_EQ(slider->value(), 10);
    EXPECT_EQ(sent, (std::vector<double>{10}));

    gfx::Image thumb(10, 10);
    slider->setThumbImage(thumb, ControlState::highlighted);
    // The control is not highlighted and has no image for its current state, so currentThumbImage
    // is empty.
    EXPECT_FALSE(slider->currentThumbImage());
    EXPECT_TRUE(slider->thumbImage(ControlState::highlighted));
}

}  // namespace
}  // namespace velk::ui
