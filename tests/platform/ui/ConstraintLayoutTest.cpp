/*
 * Tests the constraint layout system: anchors, priorities, intrinsic sizes with hugging and
 * compression resistance, safe-area and margin guides, conflict handling, fitting sizes, text that
 * wraps, and LayoutHelper. Constraints are activated on views in a 390 by 844 window and solved on
 * the next layoutIfNeeded. Views made by constrainedView and SizedView take part in layout, while
 * plain frame views keep the frames they were given. Two tests count the engine's work, through a
 * CountingEngine and through the AttributedString layout counter, to show that re-solving and text
 * layout happen only when their inputs change.
 */
#include <gtest/gtest.h>

#include "platform/ui/GeometryPrinting.hpp"
#include "platform/ui/LayoutTestViews.hpp"
#include "support/ConsoleCapture.hpp"
#include "support/MainLoopFixture.hpp"
#include <velk/gfx/AttributedString.hpp>
#include <velk/ui/Label.hpp>
#include <velk/ui/TextView.hpp>
#include <velk/ui/View.hpp>
#include <velk/ui/Window.hpp>
#include <velk/ui/layout/LayoutConstraint.hpp>
#include <velk/ui/layout/LayoutGuide.hpp>
#include <velk/ui/layout/LayoutHelper.hpp>

namespace velk::ui {
namespace {

using testing::constrainedView;
using testing::CountingEngine;
using testing::SizedView;

// Every test gets a fresh 390 by 844 window.
class ConstraintLayoutTest : public velk::testing::MainLoopFixture {
protected:
    std::shared_ptr<Window> window = std::make_shared<Window>(gfx::Rect{0, 0, 390, 844});
};

TEST_F(ConstraintLayoutTest, AnchorsPlaceViewsAndFramePlacedViewsKeepTheirFrames) {
    auto box = constrainedView();
    auto badge = constrainedView();
    auto manual = std::make_shared<View>(gfx::Rect{5, 6, 70, 80});
    window->addSubview(box);
    box->addSubview(badge);
    window->addSubview(manual);
    LayoutConstraint::activate({
        box->leadingAnchor().constraintEqualTo(window->leadingAnchor(), 20),
        box->trailingAnchor().constraintEqualTo(window->trailingAnchor(), -20),
        box->topAnchor().constraintEqualTo(manual->bottomAnchor(), 10),
        box->heightAnchor().constraintEqualTo(box->widthAnchor(), 0.5, 0),
        badge->centerXAnchor().constraintEqualTo(box->centerXAnchor()),
        badge->centerYAnchor().constraintEqualTo(box->centerYAnchor(), 5),
        badge->widthAnchor().constraintEqualToConstant(40),
        badge->heightAnchor().constraintGreaterThanOrEqualToConstant(30),
        badge->heightAnchor().constraintLessThanOrEqualTo(badge->widthAnchor(), -4),
    });
    window->layoutIfNeeded();
    // Width is 390 - 20 - 20 = 350, and height is half of that, 175. Top is the manual view's
    // bottom, 6 + 80 = 86, plus 10, which gives 96.
    EXPECT_EQ(box->frame(), (gfx::Rect{20, 96, 350, 175}));
    // The badge is centred in the box's own coordinates: 350 / 2 - 40 / 2 = 155. Its height must
    // lie between 30 and its width minus 4, which is 36.
    EXPECT_EQ(badge->frame().x(), 155);
    EXPECT_EQ(badge->frame().width(), 40);
    EXPECT_GE(badge->frame().height(), 30);
    EXPECT_LE(badge->frame().height(), 36);
    EXPECT_EQ(manual->frame(), (gfx::Rect{5, 6, 70, 80}));
    // Each constraint is held by the nearest common ancestor of its views.
    EXPECT_EQ(badge->constraints().size(), 3u);
    EXPECT_EQ(box->constraints().size(), 3u);
    EXPECT_EQ(window->constraints().size(), 3u);

    // A frame-placed view that moves takes its dependants along; a constrained one gets its frame back.
    manual->setFrame({5, 6, 70, 100});
    box->setFrame({0, 0, 10, 10});
    box->setNeedsLayout();
    window->layoutIfNeeded();
    // The manual view is now 100 tall, so the box's top becomes 6 + 100 + 10 = 116. The box's own
    // setFrame is overwritten by its constraints.
    EXPECT_EQ(box->frame(), (gfx::Rect{20, 116, 350, 175}));
}

TEST_F(ConstraintLayoutTest, ConstantsPrioritiesAndActivationTakeEffectAtTheNextPass) {
    auto view = constrainedView();
    window->addSubview(view);
    auto top = view->topAnchor().constraintEqualTo(window->topAnchor(), 10);
    // At priority 500 the wish for a height of 100 holds only while no required constraint
    // contradicts it.
    auto wish = view->heightAnchor().constraintEqualToConstant(100);
    wish->setPriority(500);
    // The cap is created inactive and has no effect until it is activated below.
    auto cap = view->heightAnchor().constraintLessThanOrEqualToConstant(60);
    LayoutConstraint::activate({top, wish, view->leftAnchor().constraintEqualTo(window->leftAnchor()),
                                view->widthAnchor().constraintEqualToConstant(50)});
    window->layoutIfNeeded();
    EXPECT_EQ(view->frame(), (gfx::Rect{0, 10, 50, 100}));

    top->setConstant(30);
    cap->setActive(true);
    window->layoutIfNeeded();
    // The required cap of 60 beats the wish of 100 at priority 500.
    EXPECT_EQ(view->frame(), (gfx::Rect{0, 30, 50, 60}));

    cap->setPriority(400);  // now the wish wins
    window->layoutIfNeeded();
    EXPECT_EQ(view->frame().height(), 100);

    cap->setActive(false);
    EXPECT_FALSE(cap->isActive());
    wish->setConstant(70);
    window->layoutIfNeeded();
    // With the cap inactive, only the wish limits the height, and its new constant, 70, takes
    // effect on the next pass.
    EXPECT_EQ(view->frame().height(), 70);
}

TEST_F(ConstraintLayoutTest, IntrinsicSizesYieldByHuggingAndCompressionResistance) {
    auto row = constrainedView();
    // A SizedView's size serves as its intrinsic content size, as the frames below show.
    auto title = std::make_shared<SizedView>(gfx::Size{120, 20});
    auto value = std::make_shared<SizedView>(gfx::Size{80, 30});
    window->addSubview(row);
    row->addSubview(title);
    row->addSubview(value);
    auto rowWidth = row->widthAnchor().constraintEqualToConstant(300);
    LayoutConstraint::activate({
        row->leftAnchor().constraintEqualTo(window->leftAnchor()),
        row->topAnchor().constraintEqualTo(window->topAnchor()),
        rowWidth,
        title->leadingAnchor().constraintEqualTo(row->leadingAnchor()),
        title->topAnchor().constraintEqualTo(row->topAnchor()),
        value->leadingAnchor().constraintEqualTo(title->trailingAnchor(), 8),
        value->trailingAnchor().constraintEqualTo(row->trailingAnchor()),
        value->topAnchor().constraintEqualTo(row->topAnchor()),
        row->bottomAnchor().constraintGreaterThanOrEqualTo(title->bottomAnchor()),
        row->bottomAnchor().constraintGreaterThanOrEqualTo(value->bottomAnchor()),
    });
    title->setContentHuggingPriority(251, LayoutAxis::horizontal);
    window->layoutIfNeeded();
    // The value hugs less, so it takes the spare room.
    EXPECT_EQ(title->frame(), (gfx::Rect{0, 0, 120, 20}));
    // 120 + 8 + 80 = 208 leaves 92 spare in 300. The value grows to 80 + 92 = 172 and starts at
    // 120 + 8 = 128.
    EXPECT_EQ(value->frame(), (gfx::Rect{128, 0, 172, 30}));

    // Too narrow: the lower compression resistance gives way.
    rowWidth->setConstant(150);
    value->setContentCompressionResistancePriority(751, LayoutAxis::horizontal);
    window->layoutIfNeeded();
    EXPECT_EQ(value->frame().width(), 80);
    // At 150 the row is 58 short of 208. The value resists at 751, so the title shrinks from 120
    // to 62.
    EXPECT_EQ(title->frame().width(), 62);

    title->setSize({40, 50});
    window->layoutIfNeeded();
    // A new intrinsic size reaches layout: 40 + 8 + 80 = 128 fits within 150, so the title keeps
    // 40 and the value takes the spare room.
    EXPECT_EQ(title->frame().width(), 40);
    EXPECT_EQ(title->frame().height(), 50);
}

TEST_F(ConstraintLayoutTest, SafeAreaAndMarginsGuidesFollowTheWindow) {
    // The insets are in the order top, left, bottom, right.
    window->setSafeAreaInsets({47, 0, 34, 0});
    auto header = constrainedView();
    auto body = constrainedView();
    window->addSubview(header);
    window->addSubview(body);
    body->setLayoutMargins({10, 12, 10, 12});
    auto inner = constrainedView();
    body->addSubview(inner);
    LayoutConstraint::activate({
        header->topAnchor().constraintEqualTo(window->safeAreaLayoutGuide().topAnchor()),
        header->leadingAnchor().constraintEqualTo(window->leadingAnchor()),
        header->trailingAnchor().constraintEqualTo(window->trailingAnchor()),
        header->heightAnchor().constraintEqualToConstant(44),
        body->topAnchor().constraintEqualTo(header->bottomAnchor()),
        body->leadingAnchor().constraintEqualTo(window->leadingAnchor()),
        body->trailingAnchor().constraintEqualTo(window->trailingAnchor()),
        body->bottomAnchor().constraintEqualTo(window->bottomAnchor()),
        inner->topAnchor().constraintEqualTo(body->layoutMarginsGuide().topAnchor()),
        inner->leadingAnchor().constraintEqualTo(body->layoutMarginsGuide().leadingAnchor()),
        inner->trailingAnchor().constraintEqualTo(body->layoutMarginsGuide().trailingAnchor()),
        inner->bottomAnchor().constraintEqualTo(body->layoutMarginsGuide().bottomAnchor()),
    });
    window->layoutIfNeeded();
    EXPECT_EQ(header->frame(), (gfx::Rect{0, 47, 390, 44}));
    // The header sits at the safe top, 47. The body starts at 47 + 44 = 91 and runs to 844, so it
    // is 753 tall.
    EXPECT_EQ(body->frame(), (gfx::Rect{0, 91, 390, 753}));
    // The body reaches into the unsafe bottom: its margin there grows to the safe area.
    EXPECT_EQ(inner->frame(), (gfx::Rect{12, 10, 366, 709}));
    EXPECT_EQ(body->layoutMarginsGuide().layoutFrame(), (gfx::Rect{12, 10, 366, 709}));

    body->setInsetsLayoutMarginsFromSafeArea(false);
    window->setSafeAreaInsets({20, 0, 0, 0});
    window->layoutIfNeeded();
    EXPECT_EQ(header->frame().y(), 20);
    // With insetting turned off, the bottom margin is its own 10. The body is 844 - 64 = 780 tall,
    // so the inner view is 780 - 20 = 760.
    EXPECT_EQ(inner->frame(), (gfx::Rect{12, 10, 366, 760}));
}

TEST_F(ConstraintLayoutTest, ConflictsAreReportedAndBrokenWithoutStoppingLayout) {
    velk::testing::ConsoleCapture console;
    auto view = constrainedView();
    auto stray = constrainedView();
    window->addSubview(view);
    LayoutConstraint::activate({view->leftAnchor().constraintEqualTo(window->leftAnchor()),
                                view->topAnchor().constraintEqualTo(window->topAnchor()),
                                view->widthAnchor().constraintEqualToConstant(100),
                                view->heightAnchor().constraintEqualToConstant(20)});
    // This required width of 200 conflicts with the required width of 100. Layout reports it by
    // its identifier and breaks it, so the frame keeps the width of 100.
    auto conflict = view->widthAnchor().constraintEqualToConstant(200);
    conflict->setIdentifier("too-wide");
    conflict->setActive(true);
    window->layoutIfNeeded();
    EXPECT_TRUE(console.contains("Unable to simultaneously satisfy constraints"));
    EXPECT_TRUE(console.contains("too-wide"));
    EXPECT_EQ(view->frame(), (gfx::Rect{0, 0, 100, 20}));

    // Views in different trees cannot be related.
    auto orphan = stray->topAnchor().constraintEqualTo(view->bottomAnchor());
    orphan->setActive(true);
    EXPECT_FALSE(orphan->isActive());
    EXPECT_TRUE(console.contains("no common ancestor"));
}

TEST_F(ConstraintLayoutTest, LeavingTheTreeDropsConstraintsToViewsOutside) {
    auto container = constrainedView();
    auto child = constrainedView();
    window->addSubview(container);
    container->addSubview(child);
    auto outside = child->topAnchor().constraintEqualTo(window->topAnchor(), 33);
    auto inside = child->leftAnchor().constraintEqualTo(container->leftAnchor(), 4);
    LayoutConstraint::activate({outside, inside});
    window->layoutIfNeeded();
    // Removing the container deactivates the constraint to the window outside it, but keeps the
    // one between the child and the container.
    container->removeFromSuperview();
    window->layoutIfNeeded();
    container->layoutIfNeeded();
    EXPECT_FALSE(outside->isActive());
    EXPECT_TRUE(inside->isActive());
}

TEST_F(ConstraintLayoutTest, FittingSizeComesFromTheSubtreeConstraints) {
    auto card = std::make_shared<View>();
    auto title = std::make_shared<SizedView>(gfx::Size{100, 20});
    auto body = std::make_shared<SizedView>(gfx::Size{150, 60});
    card->addSubview(title);
    card->addSubview(body);
    LayoutConstraint::activate({
        title->topAnchor().constraintEqualTo(card->topAnchor(), 8),
        title->leadingAnchor().constraintEqualTo(card->leadingAnchor(), 8),
        body->topAnchor().constraintEqualTo(title->bottomAnchor(), 4),
        body->leadingAnchor().constraintEqualTo(card->leadingAnchor(), 8),
        body->trailingAnchor().constraintLessThanOrEqualTo(card->trailingAnchor(), -8),
        card->bottomAnchor().constraintEqualTo(body->bottomAnchor(), 8),
    });
    // Width is the widest need, 8 + 150 + 8 = 166, since the trailing edge only bounds the body.
    // Height is 8 + 20 + 4 + 60 + 8 = 100.
    EXPECT_EQ(card->systemLayoutSizeFitting({0, 0}), (gfx::Size{166, 100}));
    // When the target width is required, the card stretches to 320, and its height stays at 100.
    EXPECT_EQ(card->systemLayoutSizeFitting({320, 0}, kLayoutPriorityRequired), (gfx::Size{320, 100}));
}

TEST_F(ConstraintLayoutTest, WrappingLabelsGrowToTheHeightOfTheirLinesAtTheirWidth) {
    auto label = std::make_shared<Label>();
    label->setNumberOfLines(0);
    label->setText("A label long enough to need several lines in a narrow column of the screen");
    auto below = constrainedView();
    window->addSubview(label);
    window->addSubview(below);
    // Without this the label would be placed by its frame, so the constraints below would not size
    // it.
    label->setTranslatesAutoresizingMaskIntoConstraints(false);
    LayoutConstraint::activate({label->topAnchor().constraintEqualTo(window->topAnchor(), 10),
                                label->leadingAnchor().constraintEqualTo(window->leadingAnchor(), 20),
                                label->widthAnchor().constraintEqualToConstant(150),
                                below->topAnchor().constraintEqualTo(label->bottomAnchor()),
                                below->leadingAnchor().constraintEqualTo(label->leadingAnchor())});
    window->layoutIfNeeded();
    double oneLine = label->font().lineHeight();
    EXPECT_EQ(label->frame().width(), 150);
    // At 150 wide the text wraps to more than two and a half line heights.
    EXPECT_GT(label->frame().height(), 2.5 * oneLine);
    EXPECT_EQ(below->frame().y(), label->frame().maxY());
}

// A label whose width comes from its text, held inside the window's margins: narrowed, it wraps; widened again,
// it lays out as one placed fresh at that width, on one line.
TEST_F(ConstraintLayoutTest, AWrappingLabelWidenedAgainLaysOutAsOnePlacedFreshAtThatWidth) {
    // The label's width comes from its text, within 20-point margins on each side, and it stays
    // centred.
    const auto place = [](Window& in) {
        auto label = std::make_shared<Label>();
        label->setNumberOfLines(0);
        label->setText("SCREENSHOT ATTACHED");
        in.addSubview(label);
        label->setTranslatesAutoresizingMaskIntoConstraints(false);
        LayoutConstraint::activate({label->topAnchor().constraintEqualTo(in.topAnchor(), 10),
                                    label->centerXAnchor().constraintEqualTo(in.centerXAnchor()),
                                    label->leadingAnchor().constraintGreaterThanOrEqualTo(in.leadingAnchor(), 20),
                                    label->trailingAnchor().constraintLessThanOrEqualTo(in.trailingAnchor(), -20)});
        in.layoutIfNeeded();
        return label;
    };
    auto resized = place(*window);
    const gfx::Rect wide = resized->frame();
    // A 90-wide window leaves at most 50 for the label, so it wraps onto more lines.
    window->resize({90, 844});
    EXPECT_GT(resized->frame().height(), wide.height()) << "wrapped in the narrow window";
    window->resize({390, 844});
    auto other = std::make_shared<Window>(gfx::Rect{0, 0, 390, 844});
    auto fresh = place(*other);
    EXPECT_EQ(resized->frame(), fresh->frame());
    // After widening, the label matches both a fresh label placed in another window and its own
    // first frame, so the narrow pass leaves no trace.
    EXPECT_EQ(resized->frame(), wide);
}

// A keystroke that keeps a growing text view's size leaves the constraints as solved; one that adds or takes away
// a line moves the view below it.
TEST_F(ConstraintLayoutTest, AGrowingTextViewSolvesOnlyWhenItsLinesChange) {
    // The counting engine records every solve, so the test can tell when a text change left the
    // constraints untouched.
    auto engine = std::make_shared<CountingEngine>();
    window->setLayoutEngine(engine);
    auto text = std::make_shared<TextView>();
    text->setScrollEnabled(false);
    text->setTranslatesAutoresizingMaskIntoConstraints(false);
    text->setText("Crashes on save");
    auto below = constrainedView();
    window->addSubview(text);
    window->addSubview(below);
    LayoutConstraint::activate({text->topAnchor().constraintEqualTo(window->topAnchor(), 10),
                                text->leadingAnchor().constraintEqualTo(window->leadingAnchor(), 20),
                                text->widthAnchor().constraintEqualToConstant(200),
                                below->topAnchor().constraintEqualTo(text->bottomAnchor(), 8),
                                below->leadingAnchor().constraintEqualTo(text->leadingAnchor()),
                                below->widthAnchor().constraintEqualToConstant(10),
                                below->heightAnchor().constraintEqualToConstant(10)});
    window->layoutIfNeeded();
    const gfx::Rect oneLine = text->frame();
    const int solved = engine->solves;

    text->insertText("!");
    window->layoutIfNeeded();
    // "!" fits on the same line, so the size does not change and the engine is not asked to solve
    // again.
    EXPECT_EQ(engine->solves, solved);
    EXPECT_EQ(text->frame(), oneLine);
    EXPECT_EQ(text->contentSize().height, oneLine.height());

    text->insertText(" whenever the list holds more than one note");
    window->layoutIfNeeded();
    EXPECT_GT(text->frame().height(), oneLine.height());
    EXPECT_EQ(text->contentSize().height, text->frame().height());
    // More lines make the view taller. Its content height follows the frame, and the view below
    // stays 8 points under it.
    EXPECT_EQ(below->frame().y(), text->frame().maxY() + 8);

    text->setText("Crashes");
    window->layoutIfNeeded();
    // Shortening the text brings back the one-line frame exactly.
    EXPECT_EQ(text->frame(), oneLine);
    EXPECT_EQ(below->frame().y(), oneLine.maxY() + 8);
}

// A very long text: the label keeps it whole but lays out a line's worth, once for each width however often layout
// asks, and again only when its text or look changes.
TEST_F(ConstraintLayoutTest, ALongLabelIsLaidOutInPartOnceAWidth) {
    std::string text;
    while (text.size() < 64 * 1024) text += "a long configuration text ";
    auto label = std::make_shared<Label>();
    label->setNumberOfLines(0);
    label->setText(text);
    // bytesLaidOut is a running count for the whole process, so only the difference from this
    // point is measured.
    const std::size_t before = gfx::AttributedString::bytesLaidOut();
    for (int pass = 0; pass < 20; ++pass) {
        label->sizeThatFits({150, 0});
        label->sizeThatFits({300, 0});
    }
    const std::size_t twoWidths = gfx::AttributedString::bytesLaidOut() - before;
    // Forty measurements at two widths lay out at most a line's worth, plus 3 bytes, for each
    // width. Later calls at a width already measured add nothing.
    EXPECT_LE(twoWidths, 2 * (Label::kShownBytesPerLine + 3));
    EXPECT_EQ(label->text(), text);
    label->setFont(gfx::Font::systemFont(20));
    label->sizeThatFits({150, 0});
    // A new font makes the label lay out its text again.
    EXPECT_GT(gfx::AttributedString::bytesLaidOut() - before, twoWidths) << "measured again in the new font";
}

TEST_F(ConstraintLayoutTest, HelperPinsStacksAndSizes) {
    window->setSafeAreaInsets({47, 0, 34, 0});
    auto card = std::make_shared<View>();
    auto first = std::make_shared<SizedView>(gfx::Size{10, 30});
    auto second = std::make_shared<SizedView>(gfx::Size{10, 20});
    window->addSubview(card);
    card->addSubview(first);
    card->addSubview(second);
    // Safe area, insets, no bottom edge: the card's height comes from its content.
    auto pins = LayoutHelper::pinEdgesToSuperview(*card, {10, 20, 0, 30}, LayoutHelper::Edge::bottom,
                                                  kLayoutPriorityRequired, true);
    EXPECT_EQ(pins.size(), 3u);
    LayoutHelper::pinEdges(*first, *card, {5, 5, 0, 5}, LayoutHelper::Edge::bottom);
    LayoutHelper::stackTopToBottom({first.get(), second.get()}, 8);
    LayoutHelper::setSize(*second, {100, 40});
    second->leadingAnchor().constraintEqualTo(card->leadingAnchor())->setActive(true);
    card->bottomAnchor().constraintEqualTo(second->bottomAnchor(), 6)->setActive(true);
    // A low-priority pin gives way to a required size.
    auto weak = LayoutHelper::pinEdges(*second, *card, {}, LayoutHelper::Edge::leading, 300);
    window->layoutIfNeeded();
    // The height is 5 + 30 + 8 + 40 + 6 = 89, so the second view starts at 5 + 30 + 8 = 43, and
    // the first view is 340 - 5 - 5 = 330 wide.
    EXPECT_EQ(card->frame(), (gfx::Rect{20, 57, 340, 89}));
    EXPECT_EQ(first->frame(), (gfx::Rect{5, 5, 330, 30}));
    EXPECT_EQ(second->frame(), (gfx::Rect{0, 43, 100, 40}));
    EXPECT_EQ(weak.front()->priority(), 300);
    // The card was created as a plain View, and pinning it turned off its autoresizing
    // translation.
    EXPECT_FALSE(card->translatesAutoresizingMaskIntoConstraints());
}

}  // namespace
}  // namespace velk::ui
