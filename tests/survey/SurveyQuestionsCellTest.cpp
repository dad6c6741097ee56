/*
 * Tests the survey row cell loaded from its interface file, with its slider and value label, and
 * the gradient slider and thumb view. Row tests lay the cell out in a window on a manual clock and
 * drive the slider as a drag would, watching the label and the callback. The control tests check
 * track geometry, registration under its own class name, and how the gradient layers follow the
 * slider's height and value.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <optional>
#include <vector>

#include "support/MainLoopFixture.hpp"
#include <velk/survey/CustomSlider.hpp>
#include <velk/survey/Slider.hpp>
#include <velk/survey/SurveyQuestionsCell.hpp>
#include <velk/survey/ThumbView.hpp>
#include <velk/ui/ClassRegistry.hpp>
#include <velk/ui/InterfaceLoader.hpp>
#include <velk/ui/Window.hpp>

namespace velk {
namespace {

// One row from its interface file, laid out in a window.
class SurveyQuestionsCellTest : public testing::MainLoopFixture {
protected:
    void SetUp() override {
        // load returns a generic view; if the file's root is not this cell class, the cast yields
        // null and the assertion stops SetUp.
        cell = std::dynamic_pointer_cast<SurveyQuestionsCell>(ui::InterfaceLoader::load("SurveyQuestionsCell"));
        ASSERT_TRUE(cell);
        cell->setFrame({0, 0, 390, 140});
        window->addSubview(cell);
        window->layoutIfNeeded();
        // The cell holds its slider weakly, so the fixture keeps a strong reference for the tests.
        slider = cell->slider.lock();
        cell->sliderChangeCB = [this](std::int64_t value) { received.push_back(value); };
    }

    // Imitates a drag: the new value, then the valueChanged actions the cell listens to.
    void change(double value) {
        slider->setValue(value);
        slider->sendActions(ui::ControlEvent::valueChanged);
    }

    std::shared_ptr<ui::Window> window = std::make_shared<ui::Window>(gfx::Rect{0, 0, 390, 844});
    std::shared_ptr<SurveyQuestionsCell> cell;
    std::shared_ptr<CustomSlider> slider;
    std::vector<std::int64_t> received;
};

TEST_F(SurveyQuestionsCellTest, ValuesAreWholeNumbersWithTheFractionDropped) {
    slider->setMinimumValue(-1);
    const struct {
        double value;
        std::int64_t shown;
    } cases[] = {{7.99, 7}, {3.0, 3}, {0.4, 0}, {-0.5, 0}, {-1, -1}, {10, 10}};
    for (const auto& c : cases) {
        change(c.value);
        EXPECT_EQ(cell->valueLabel->text(), std::to_string(c.shown)) << c.value;
        ASSERT_FALSE(received.empty());
        EXPECT_EQ(received.back(), c.shown) << c.value;
    }
}

TEST_F(SurveyQuestionsCellTest, TheValueLabelRestsHiddenAndShowsUnderTheThumbForTwoSeconds) {
    EXPECT_EQ(cell->valueLabel->superview(), cell);
    EXPECT_EQ(cell->valueLabel->text(), "0");
    EXPECT_TRUE(cell->valueLabel->isHidden());
    EXPECT_EQ(cell->valueLabel->bounds().size, (gfx::Size{40, 25}));

    // Starting at 5 s, the first change at t=5 should hide the label at t=7.
    loop.advance(5);
    change(5);
    EXPECT_FALSE(cell->valueLabel->isHidden());
    const gfx::Rect track = slider->trackRect(slider->bounds());
    const gfx::Rect thumb = slider->thumbRect(slider->bounds(), track, 5);
    // The label is centred on the thumb horizontally and 25 points below the track's middle, moved
    // into cell coordinates by the slider's frame origin.
    EXPECT_EQ(cell->valueLabel->center(),
              (gfx::Point{thumb.midX() + slider->frame().x(), track.midY() + slider->frame().y() + 25}));
    // The label lies inside the row, which clips it.
    EXPECT_LE(cell->valueLabel->frame().maxY(), cell->bounds().height());

    // Changes at 6.5 s; at 7 s the label hides, because the second change did not restart the
    // first change's timer.
    loop.advance(1.5);
    change(6);
    loop.advance(0.5);  // two seconds after the first change: hidden, though the second was 0.5 s ago
    EXPECT_TRUE(cell->valueLabel->isHidden());
    // A change after hiding shows the label again, with a two-second timer of its own.
    change(7);
    EXPECT_FALSE(cell->valueLabel->isHidden());
    loop.advance(2);
    EXPECT_TRUE(cell->valueLabel->isHidden());
}

TEST_F(SurveyQuestionsCellTest, AChangeWithoutACallbackStillShowsItsValue) {
    cell->sliderChangeCB = nullptr;
    // With no callback the label still updates and shows; 4.2 appears truncated to 4.
    change(4.2);
    EXPECT_EQ(cell->valueLabel->text(), "4");
    EXPECT_FALSE(cell->valueLabel->isHidden());
}

TEST_F(SurveyQuestionsCellTest, AStoredAnswerMovesTheSliderWithoutCallingBack) {
    cell->showAnswer(8);
    EXPECT_EQ(slider->value(), 8);
    EXPECT_EQ(cell->valueLabel->text(), "8");
    cell->showAnswer(std::nullopt);
    EXPECT_EQ(slider->value(), slider->minimumValue());
    cell->showAnswer(99);  // beyond the range: kept within it
    EXPECT_EQ(slider->value(), slider->maximumValue());
    // showAnswer neither calls sliderChangeCB nor reveals the label.
    EXPECT_TRUE(received.empty());
    EXPECT_TRUE(cell->valueLabel->isHidden());
}

TEST(SurveyControls, TheRowSliderHasAThinCentredTrack) {
    auto custom = std::make_shared<CustomSlider>();
    auto plain = std::make_shared<ui::Slider>();
    const gfx::Rect bounds{0, 0, 300, 40};
    // The 8-high track is centred in a 40-high bounds: (40 - 8) / 2 = 16. Its x and width match
    // the toolkit slider's.
    const gfx::Rect track = custom->trackRect(bounds);
    EXPECT_EQ(track.y(), 16);
    EXPECT_EQ(track.height(), 8);
    EXPECT_EQ(track.x(), plain->trackRect(bounds).x());
    EXPECT_EQ(track.width(), plain->trackRect(bounds).width());
}

TEST(SurveyControls, TheGradientSliderIsKnownByItsOwnNameBesideTheToolkits) {
    auto& registry = ui::ClassRegistry::shared();
    // "SurveySlider" builds the gradient Slider, while "Slider" still gives the toolkit's class,
    // so the two names do not collide.
    EXPECT_TRUE(std::dynamic_pointer_cast<Slider>(registry.make("SurveySlider")));
    auto toolkit = registry.make("Slider");
    EXPECT_TRUE(std::dynamic_pointer_cast<ui::Slider>(toolkit));
    EXPECT_FALSE(std::dynamic_pointer_cast<Slider>(toolkit));
}

TEST(SurveyControls, TheThumbViewIsOrangeWithADotInItsMiddle) {
    auto thumb = std::make_shared<ThumbView>(gfx::Rect{0, 0, 30, 30});
    EXPECT_EQ(thumb->backgroundColor(), ThumbView::orange());
    ASSERT_EQ(thumb->subviews().size(), 1u);
    // A 12-point dot centred in 30 points: (30 - 12) / 2 = 9; a radius of 6 makes it round.
    EXPECT_EQ(thumb->subviews()[0]->frame(), (gfx::Rect{9, 9, 12, 12}));
    EXPECT_EQ(thumb->subviews()[0]->layer().cornerRadius, 6);
}

class GradientSliderTest : public testing::MainLoopFixture {
protected:
    void SetUp() override {
        slider->setMaximumValue(10);
        window->addSubview(slider);
        window->layoutIfNeeded();
    }
    std::shared_ptr<ui::Window> window = std::make_shared<ui::Window>(gfx::Rect{0, 0, 390, 200});
    std::shared_ptr<Slider> slider = std::make_shared<Slider>(gfx::Rect{20, 50, 300, 40});
};

TEST_F(GradientSliderTest, ItsBaseTrackAndThumbFollowItsHeight) {
    // For height 40, the base is 20 high and centred at y = (40 - 20) / 2 = 10, with a corner
    // radius of half its height.
    EXPECT_EQ(slider->baseLayer->frame, (gfx::Rect{0, 10, 300, 20}));
    EXPECT_EQ(slider->baseLayer->cornerRadius, 10);
    EXPECT_EQ(slider->trackLayer->frame, (gfx::Rect{0, 10, 0, 20}));  // nothing until the first change
    ASSERT_TRUE(slider->currentThumbImage());
    EXPECT_EQ(slider->currentThumbImage()->size(), (gfx::Size{30, 30}));
    const auto& layers = slider->layer().sublayers();
    ASSERT_EQ(layers.size(), 3u);  // base, gradient, then the toolkit's thumb on top
    EXPECT_EQ(layers[0], slider->baseLayer);
    EXPECT_EQ(layers[1], slider->trackLayer);
    EXPECT_EQ(slider->trackLayer->colors, (std::vector<gfx::Color>{Slider::gradientStart(), Slider::gradientEnd()}));
}

TEST_F(GradientSliderTest, TheGradientRunsToTheMiddleOfTheThumbAndIsDrawnUnderIt) {
    slider->setValue(5);
    slider->sendActions(ui::ControlEvent::valueChanged);
    const gfx::Rect thumb = slider->thumbRect(slider->bounds(), slider->trackRect(slider->bounds()), 5);
    // The gradient's width ends at the thumb's centre, in slider coordinates.
    EXPECT_EQ(slider->trackLayer->frame, (gfx::Rect{0, 10, thumb.midX(), 20}));

    const gfx::Image picture = window->snapshot(1);
    // Samples along the slider's vertical middle: y 70 is the frame's y of 50 plus half its height
    // of 40, and x is offset by the frame's x of 20.
    const auto at = [&](double x) { return picture.colorAt(static_cast<int>(20 + x), 70); };
    const auto near = [](gfx::Color a, gfx::Color b) {
        return std::abs(a.red - b.red) < 0.05 && std::abs(a.green - b.green) < 0.05 && std::abs(a.blue - b.blue) < 0.05;
    };
    EXPECT_TRUE(near(at(thumb.midX()), ThumbView::orange()));  // the thumb lies over the gradient
    EXPECT_TRUE(near(at(4), Slider::gradientStart()));         // the gradient's start...
    EXPECT_TRUE(near(at(280), gfx::Color::lightGray()));       // ...and the grey base past the thumb
    EXPECT_EQ(slider->layer().sublayers().size(), 3u);

    slider->setFrame({20, 50, 300, 60});  // a new height styles it anew, in place
    window->layoutIfNeeded();
    EXPECT_EQ(slider->baseLayer->frame, (gfx::Rect{0, 15, 300, 30}));
    EXPECT_EQ(slider->layer().sublayers().size(), 3u);
    // Restyling for a new height adds no second valueChanged action, so the gradient is not
    // updated twice.
    EXPECT_EQ(slider->actions(slider.get(), ui::ControlEvent::valueChanged).size(), 1u);
}

}  // namespace
}  // namespace velk
