/*
 * Tests VLVerticalScrollView<StackView>. The view wraps a content stack and, once kAttachDelay has
 * passed, pins itself inside the scroll view it was added to. The scroll content then takes the
 * scroll view's width and the column's height plus any padding. The tests check the state before
 * and after the delay on two window sizes, with padding, with a container added only after the
 * delay, and with a default-constructed container.
 */
#include <velk/screens/VLVerticalScrollView.hpp>

#include <gtest/gtest.h>

#include "platform/ui/LayoutTestViews.hpp"
#include "support/MainLoopFixture.hpp"
#include <velk/ui/ScrollView.hpp>
#include <velk/ui/StackView.hpp>
#include <velk/ui/Window.hpp>

namespace velk {
namespace {

using ContentStack = VLVerticalScrollView<ui::StackView>;

class VLVerticalScrollViewTest : public testing::MainLoopFixture {
protected:
    // The form's arrangement: a scroll view 20 points in from each side of the window, a column of blocks
    // 300 + 400 + 280 high with 10 between them.
    void place(gfx::Size windowSize) {
        window = std::make_shared<ui::Window>(gfx::Rect{{0, 0}, windowSize});
        // The scroll view is 20 in from each side and 100 from the top, with a height of the
        // window's height minus 300. On a 390-wide window that makes it 350 wide.
        scroll = std::make_shared<ui::ScrollView>(gfx::Rect{20, 100, windowSize.width - 40, windowSize.height - 300});
        window->addSubview(scroll);
        column->setAxis(ui::LayoutAxis::vertical);
        column->setSpacing(10);
        // Content height is 300 + 400 + 280 + 2 × 10 spacing = 1000.
        for (double height : {300.0, 400.0, 280.0}) {
            column->addArrangedSubview(std::make_shared<ui::testing::SizedView>(gfx::Size{50, height}));
        }
    }

    std::shared_ptr<ui::Window> window;
    std::shared_ptr<ui::ScrollView> scroll;
    std::shared_ptr<ui::StackView> column = std::make_shared<ui::StackView>();
};

TEST_F(VLVerticalScrollViewTest, PinsItselfOnceTheDelayIsOverAndScrollsVerticallyOnlyAtPhoneSizes) {
    for (const gfx::Size size : {gfx::Size{390, 844}, gfx::Size{375, 667}}) {
        SCOPED_TRACE(size.width);
        // A new column for each size, since place() adds the three blocks to whatever column it
        // finds.
        column = std::make_shared<ui::StackView>();
        place(size);
        auto container = ContentStack::make(column);
        scroll->addSubview(container);
        window->layoutIfNeeded();
        EXPECT_EQ(scroll->contentSize(), (gfx::Size{0, 0})) << "nothing pinned before the delay";

        loop.advance(ContentStack::kAttachDelay);
        window->layoutIfNeeded();
        const double width = size.width - 40;
        // The width is 350 on the 390-point window and 335 on the 375-point one.
        EXPECT_EQ(scroll->contentSize(), (gfx::Size{width, 1000}));
        EXPECT_EQ(container->frame(), (gfx::Rect{0, 0, width, 1000}));
        // Zero padding: the content fills the container's wrapper.
        EXPECT_EQ(column->frame(), (gfx::Rect{0, 0, width, 1000}));
        // Only vertical scrolling: on 844 high the scroll view is 544 tall, giving a maximum
        // offset of 456; on 667 high it is 367 tall, giving 633.
        EXPECT_EQ(scroll->maximumContentOffset(), (gfx::Point{0, 1000 - scroll->bounds().size.height}));
    }
}

TEST_F(VLVerticalScrollViewTest, PaddingInsetsTheContentInsideTheContainer) {
    place({390, 844});
    auto container = ContentStack::make(column, {12, 0, 30, 0});
    scroll->addSubview(container);
    loop.advance(ContentStack::kAttachDelay);
    window->layoutIfNeeded();
    // Padding {12, 0, 30, 0} puts the column at y 12 and makes the content 12 + 1000 + 30 = 1042
    // high.
    EXPECT_EQ(column->frame(), (gfx::Rect{0, 12, 350, 1000}));
    EXPECT_EQ(scroll->contentSize(), (gfx::Size{350, 1042}));
}

TEST_F(VLVerticalScrollViewTest, AContainerWithoutASuperviewWhenTheDelayEndsIsNeverPinned) {
    place({390, 844});
    auto container = ContentStack::make(column);
    // The delay ends while the container has no superview. Adding it afterwards and waiting one
    // more second still pins nothing.
    loop.advance(ContentStack::kAttachDelay);
    scroll->addSubview(container);
    loop.advance(1);
    window->layoutIfNeeded();
    EXPECT_TRUE(scroll->constraints().empty());
    EXPECT_EQ(scroll->contentSize(), (gfx::Size{0, 0}));
    // The column keeps the 50-point width of its blocks.
    EXPECT_EQ(column->frame().size.width, 50) << "no width taken from the scroll view";
}

TEST_F(VLVerticalScrollViewTest, AnInterfaceFileContainerHasAnEmptyContentAndStaysUnpinned) {
    place({390, 844});
    // The default-constructed container still has a content stack, which starts with no arranged
    // views, and it adds no constraints to the scroll view it is placed in.
    auto container = std::make_shared<ContentStack>();
    ASSERT_TRUE(container->content);
    EXPECT_TRUE(container->content->arrangedSubviews().empty());
    scroll->addSubview(container);
    loop.advance(1);
    window->layoutIfNeeded();
    EXPECT_TRUE(scroll->constraints().empty());
}

}  // namespace
}  // namespace velk
