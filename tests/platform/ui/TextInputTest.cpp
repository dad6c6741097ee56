/*
 * Exercises text fields, a text view, keyboard notifications and UTF-16 text helpers through the
 * test driver. The fixture puts two fields in a key window with a Recorder as their delegate and
 * observes the four keyboard notifications; both write into one shared log, so a test can compare
 * the exact interleaving of delegate calls and keyboard events. The standalone tests cover
 * UTF16Text counting and grapheme boundaries, the direction of a TextExcerpt, and that a long
 * replacement text is laid out as it would be in a fresh view.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include <velk/base/NotificationCenter.hpp>
#include "platform/ui/GeometryPrinting.hpp"
#include "support/MainLoopFixture.hpp"
#include <velk/ui/Keyboard.hpp>
#include <velk/ui/KeyboardAvoiding.hpp>
#include <velk/ui/Renderer.hpp>
#include <velk/ui/ScrollView.hpp>
#include <velk/ui/TextExcerpt.hpp>
#include <velk/ui/TextField.hpp>
#include <velk/ui/TextView.hpp>
#include <velk/ui/Toolbar.hpp>
#include <velk/ui/UTF16Text.hpp>
#include <velk/ui/Window.hpp>
#include <velk/ui/testing/Driver.hpp>

namespace velk::ui {
namespace {

// Formats a range as "location,length"; for example, {2, 0} becomes "2,0".
std::string rangeText(TextRange r) { return std::to_string(r.location) + "," + std::to_string(r.length); }

// Writes every delegate call and keyboard notification into one log, in order.
class Recorder : public TextFieldDelegate, public TextViewDelegate, public base::Object {
public:
    // log_ is a reference, so the log must outlive the Recorder.
    explicit Recorder(std::vector<std::string>& log) : log_(log) {
        // Registered under the selector that the Done bar item names; it resigns view only when a
        // test has set it.
        registerAction("doneTapped:", [this](const std::shared_ptr<base::Object>&) {
            log_.push_back("done");
            if (view) view->resignFirstResponder();
        });
    }

    bool textFieldShouldBeginEditing(TextField& f) override { return note("shouldBegin " + f.accessibilityIdentifier(), allowBegin); }
    void textFieldDidBeginEditing(TextField& f) override { note("didBegin " + f.accessibilityIdentifier()); }
    bool textFieldShouldEndEditing(TextField& f) override { return note("shouldEnd " + f.accessibilityIdentifier(), allowEnd); }
    void textFieldDidEndEditing(TextField& f) override { note("didEnd " + f.accessibilityIdentifier()); }
    // Logs every request and refuses any insertion that contains a digit.
    bool textFieldShouldChangeCharactersInRange(TextField&, TextRange range, const std::string& text) override {
        return note("shouldChange " + rangeText(range) + " '" + text + "'", text.find_first_of("0123456789") == std::string::npos);
    }
    // Resigns the field itself and returns false.
    bool textFieldShouldReturn(TextField& f) override {
        note("shouldReturn " + f.accessibilityIdentifier());
        f.resignFirstResponder();
        return false;
    }
    void textViewDidBeginEditing(TextView&) override { note("textView didBegin"); }
    void textViewDidEndEditing(TextView&) override { note("textView didEnd"); }
    bool textViewShouldChangeTextInRange(TextView&, TextRange range, const std::string& text) override {
        // A newline is written as \n so each log entry stays on one line.
        return note("textView shouldChange " + rangeText(range) + " '" + (text == "\n" ? "\\n" : text) + "'");
    }
    // Only the exact text "a\n" is escaped.
    void textViewDidChange(TextView& v) override { note("textView didChange '" + (v.text() == "a\n" ? "a\\n" : v.text()) + "'"); }

    bool allowBegin = true;
    bool allowEnd = true;
    // Not owned; the test that owns the text view sets it.
    TextView* view = nullptr;

private:
    // Logs the line and returns answer, so each delegate reply fits in one expression.
    bool note(std::string line, bool answer = true) {
        log_.push_back(std::move(line));
        return answer;
    }
    std::vector<std::string>& log_;
};

class TextInputTest : public velk::testing::MainLoopFixture {
protected:
    void SetUp() override {
        window->makeKeyAndVisible();
        for (const char* name : {Keyboard::kWillShowNotification, Keyboard::kWillHideNotification,
                                 Keyboard::kDidShowNotification, Keyboard::kDidHideNotification}) {
            // frameEnd and animationDuration may be empty, and an empty one prints as -1;
            // to_string prints six decimals, and substr(0, 4) keeps, for example, "0.25".
            tokens.push_back(base::NotificationCenter::defaultCenter().addObserver(name, [this, name](const base::Notification& n) {
                auto frame = Keyboard::frameEnd(n.userInfo);
                auto duration = Keyboard::animationDuration(n.userInfo);
                log.push_back(std::string(name) + " y " + std::to_string(int(frame ? frame->y() : -1)) + " h " +
                              std::to_string(int(frame ? frame->height() : -1)) + " " +
                              std::to_string(duration ? *duration : -1).substr(0, 4));
            }));
        }
        for (const auto& field : {email, name}) {
            field->setDelegate(recorder);
            window->addSubview(field);
        }
        email->setAccessibilityIdentifier("email");
        name->setAccessibilityIdentifier("name");
    }

    std::shared_ptr<Window> window = std::make_shared<Window>(gfx::Rect{0, 0, 390, 844});
    std::shared_ptr<TextField> email = std::make_shared<TextField>(gfx::Rect{20, 100, 350, 40});
    std::shared_ptr<TextField> name = std::make_shared<TextField>(gfx::Rect{20, 160, 350, 40});
    std::vector<std::string> log;
    // Declared after log, which it holds by reference, so log is constructed first.
    std::shared_ptr<Recorder> recorder = std::make_shared<Recorder>(log);
    // Kept for the fixture's lifetime.
    std::vector<std::shared_ptr<base::NotificationCenter::Token>> tokens;
    // Built from window and from the base fixture's loop, both of which are ready before it.
    ui::testing::Driver driver{window, loop.clock()};
};

TEST_F(TextInputTest, DelegateCallsAndKeyboardNotificationsComeInThePhonesOrder) {
    // typeText still returns true, although the digit was refused.
    ASSERT_TRUE(driver.typeText(*email, "a1b"));
    EXPECT_EQ(email->text(), "ab");  // the digit was refused
    EXPECT_TRUE(Keyboard::of(*window).isVisible());
    driver.tap(*name);
    driver.pressReturn();
    // The log is checked after advancing by 1, by which point the did-hide notice has arrived.
    driver.advance(1);
    // The keyboard top is 844 - 291 = 553. The refused digit leaves the caret at 1, so 'b' also
    // arrives at 1,0. The new field is asked to begin before the old one is asked to end, and the
    // hide frame starts at 844, below the window.
    const std::vector<std::string> expected = {
        "shouldBegin email",
        "didBegin email",
        "UIKeyboardWillShowNotification y 553 h 291 0.25",
        "shouldChange 0,0 'a'",
        "shouldChange 1,0 '1'",
        "shouldChange 1,0 'b'",
        "shouldBegin name",
        "shouldEnd email",
        "didEnd email",
        "didBegin name",
        "UIKeyboardWillShowNotification y 553 h 291 0.25",  // again for the new input, never hidden between
        "shouldReturn name",
        "shouldEnd name",
        "didEnd name",
        "UIKeyboardWillHideNotification y 844 h 291 0.25",
        "UIKeyboardDidHideNotification y 844 h 291 0.25",
    };
    EXPECT_EQ(log, expected);
    EXPECT_FALSE(Keyboard::of(*window).isVisible());
}

TEST_F(TextInputTest, RefusalsKeepEditingUnlessForced) {
    recorder->allowBegin = false;
    // Refusing to begin makes typeText fail.
    EXPECT_FALSE(driver.typeText(*email, "x"));
    recorder->allowBegin = true;
    ASSERT_TRUE(email->becomeFirstResponder());
    recorder->allowEnd = false;
    // An unforced endEditing respects the refusal from shouldEnd; endEditing(true) ends editing
    // regardless.
    EXPECT_FALSE(window->endEditing(false));
    EXPECT_TRUE(email->isFirstResponder());
    EXPECT_TRUE(window->endEditing(true));
    EXPECT_FALSE(email->isFirstResponder());
    EXPECT_FALSE(Keyboard::of(*window).isVisible());
}

TEST_F(TextInputTest, RangesCountUTF16UnitsAndDeletionTakesAWholeCharacter) {
    email->setText("né");
    ASSERT_TRUE(email->becomeFirstResponder());
    log.clear();
    // "né" is two UTF-16 units, so the emoji goes in at 2 and the flag at 2 + 2 = 4; the deletion
    // removes the whole four-unit flag, shown as range 4,4 with empty text.
    driver.typeText("\U0001F600\U0001F1EB\U0001F1F7");  // an emoji (2 units), a flag (4 units, one character)
    driver.deleteBackward();
    EXPECT_EQ(email->text(), "né\U0001F600");
    const std::vector<std::string> expected = {"shouldChange 2,0 '\U0001F600'", "shouldChange 4,0 '\U0001F1EB\U0001F1F7'",
                                               "shouldChange 4,4 ''"};
    EXPECT_EQ(log, expected);
}

TEST(UTF16TextTest, CountsUnitsAndCharacters) {
    struct Case {
        std::string text;
        std::size_t units, graphemes;
    };
    // The counts are UTF-16 units and user-perceived characters; the empty text gives 0 for both.
    const Case cases[] = {
        {"", 0, 0},
        {"abc", 3, 3},
        {"a\r\nb\n\r", 6, 5},                   // a CR LF pair is one character, LF CR two
        {"e\u0301", 2, 1},                       // a letter with a combining accent
        {"\U0001F1EB\U0001F1F7", 4, 1},          // a flag
        {"\U0001F468\u200D\U0001F469\u200D\U0001F467", 8, 1},  // a family joined by zero-width joiners
        {"\xFF" "a", 2, 2},                      // a stray byte reads as one replacement character
        {"\xC0\x80", 2, 2},                       // an overlong form is two stray bytes
    };
    for (const Case& item : cases) {
        EXPECT_EQ(UTF16Text::length(item.text), item.units) << item.text;
        EXPECT_EQ(UTF16Text::graphemeCount(item.text), item.graphemes) << item.text;
    }
    // {1, 2} covers exactly the emoji's two units; {2, 1} starts inside it and {1, 5} runs past
    // the end of "ab", so both of those return nothing.
    EXPECT_EQ(UTF16Text::replacing("a\U0001F600b", {1, 2}, "-"), "a-b");
    EXPECT_FALSE(UTF16Text::replacing("a\U0001F600b", {2, 1}, "-"));  // would split the emoji
    EXPECT_FALSE(UTF16Text::replacing("ab", {1, 5}, "-"));
}

// The neighbours of a caret found from the text around it are the ones the whole text's segmentation gives.
TEST(UTF16TextTest, GraphemeNeighboursMatchTheWholeSegmentation) {
    const std::string texts[] = {
        "plain words\r\nand lines\n\r",
        "a\U0001F1EB\U0001F1F7\U0001F1E9\U0001F1EA\U0001F1EB\U0001F1F7b",  // flags pair up from the start
        "cafe\u0301 e\u0301\u0301x \U0001F468\u200D\U0001F469\u200D\U0001F467!",
        "\u0416\u0443\u043A \u65E5\u672C \u05E9\u05DC\u05D5\u05DD\r\n\u0627\u0644",
        "\xFF" "a\xC0\x80",
    };
    for (const std::string& text : texts) {
        SCOPED_TRACE(text);
        const std::vector<std::size_t> cuts = UTF16Text::graphemeBoundaries(text);
        for (std::size_t i = 0; i < cuts.size(); ++i) {
            // The first boundary's start-before and the last boundary's end-after are the boundary
            // itself, as the clamped indices show.
            EXPECT_EQ(UTF16Text::graphemeStartBefore(text, cuts[i]), cuts[i > 0 ? i - 1 : 0]) << cuts[i];
            EXPECT_EQ(UTF16Text::graphemeEndAfter(text, cuts[i]), cuts[std::min(i + 1, cuts.size() - 1)]) << cuts[i];
            // A prefix of i characters ends at boundary i, and a count past the last boundary
            // gives the whole text's size.
            EXPECT_EQ(UTF16Text::graphemePrefix(text, i), cuts[i]);
        }
        EXPECT_EQ(UTF16Text::graphemePrefix(text, cuts.size()), text.size());
    }
}

// A piece cut out of a paragraph takes the direction of the paragraph's first strong character, not its own.
TEST(TextExcerptTest, APieceHasItsParagraphsDirection) {
    const std::string hebrew = "\u05E9\u05DC\u05D5\u05DD ";
    struct Case {
        std::string before, piece;
        gfx::WritingDirection expected;
    };
    // A Latin letter before the piece gives left to right even for a Hebrew piece; digits and
    // punctuation are passed over to reach the Hebrew; after a newline only digits come before the
    // piece; and a piece right after "\r\n" or at the very start has nothing before it.
    const Case cases[] = {
        {"Latin first, then ", hebrew, gfx::WritingDirection::leftToRight},
        {"12, (" + hebrew, "latin", gfx::WritingDirection::rightToLeft},
        {"Latin paragraph\n123 ", hebrew, gfx::WritingDirection::natural},  // nothing strong before the piece
        {hebrew + "\r\n", "latin", gfx::WritingDirection::natural},         // the piece starts its paragraph
        {"", hebrew, gfx::WritingDirection::natural},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.before + "|" + c.piece);
        const std::string text = c.before + c.piece;
        // The excerpt spans from the end of before to the end of text.
        EXPECT_EQ((TextExcerpt{c.before.size(), text.size()}.direction(text)), c.expected);
    }
}

// A long text set in place of another is laid out as that text alone would be: nothing of the lines laid out for
// the old one decides where the new one's shown part starts.
TEST(TextViewTest, ALongTextSetInPlaceOfAnotherIsLaidOutAsItselfAlone) {
    std::string old, replacement;
    // About 24 KiB of numbered words, with a newline after every ninth.
    for (int i = 0; old.size() < 24 * 1024; ++i) old += "word" + std::to_string(i) + (i % 9 == 8 ? "\n" : " ");
    for (int i = 0; replacement.size() < 28 * 1024; ++i)
        replacement += std::string(i % 7 + 1, 'x') + "\u00E9\u00E9 " + (i % 5 == 4 ? "\n" : "");
    const gfx::Rect frame{0, 0, 300, 200};
    TextView reused(frame), fresh(frame);
    reused.setText(old);
    // Forces the old text to be laid out before it is replaced, so its lines exist when the new
    // text arrives.
    reused.caretRect();
    reused.setText(replacement);
    fresh.setText(replacement);
    EXPECT_EQ(reused.caretRect(), fresh.caretRect());
    const gfx::Image shown = Renderer::render(reused, 1), alone = Renderer::render(fresh, 1);
    // The sizes are checked first so std::equal cannot read past the end of alone's bytes.
    ASSERT_EQ(shown.stride() * shown.pixelHeight(), alone.stride() * alone.pixelHeight());
    EXPECT_TRUE(std::equal(shown.bytes(), shown.bytes() + shown.stride() * shown.pixelHeight(), alone.bytes()));
}

TEST_F(TextInputTest, TextViewTypesLinesAndItsDoneBarEndsEditing) {
    auto comment = std::make_shared<TextView>(gfx::Rect{20, 220, 350, 200});
    window->addSubview(comment);
    comment->setDelegate(recorder);
    recorder->view = comment.get();
    auto bar = std::make_shared<Toolbar>();
    // sizeToFit makes the bar 390 by 44, as checked below.
    bar->sizeToFit();
    bar->setItems({std::make_shared<BarButtonItem>(BarButtonItem::SystemItem::flexibleSpace),
                   std::make_shared<BarButtonItem>("Done", BarButtonItem::Style::done, recorder, "doneTapped:")});
    comment->setInputAccessoryView(bar);
    EXPECT_EQ(bar->frame().size, (gfx::Size{390, 44}));

    ASSERT_TRUE(driver.typeText(*comment, "a\n"));
    EXPECT_EQ(comment->text(), "a\n");
    // The bar sits on the keyboard and the end frame covers both.
    EXPECT_EQ(bar->frame(), (gfx::Rect{0, 509, 390, 44}));
    EXPECT_EQ(Keyboard::of(*window).frame(), (gfx::Rect{0, 509, 390, 335}));
    // Done logs "done" and resigns the view, after which the bar has no superview.
    EXPECT_TRUE(driver.tapDone());
    EXPECT_FALSE(comment->isFirstResponder());
    EXPECT_EQ(bar->superviewPtr(), nullptr);
    const std::vector<std::string> expected = {
        "textView didBegin",
        "UIKeyboardWillShowNotification y 509 h 335 0.25",
        "textView shouldChange 0,0 'a'",
        "textView didChange 'a'",
        "textView shouldChange 1,0 '\\n'",
        "textView didChange 'a\\n'",
        "done",
        "textView didEnd",
        "UIKeyboardWillHideNotification y 844 h 335 0.25",
    };
    EXPECT_EQ(log, expected);
}

TEST_F(TextInputTest, DraggingAScrollViewThatDismissesOnDragEndsEditing) {
    auto scroll = std::make_shared<ScrollView>(gfx::Rect{0, 300, 390, 400});
    scroll->setContentSize({390, 1200});
    scroll->setKeyboardDismissMode(ScrollView::KeyboardDismissMode::onDrag);
    window->addSubview(scroll);
    ASSERT_TRUE(email->becomeFirstResponder());
    // Dragging the content up by 150 moves the offset to 150 and, in on-drag mode, ends editing.
    driver.swipe(*scroll, {0, -150});
    EXPECT_FALSE(email->isFirstResponder());
    EXPECT_EQ(scroll->contentOffset().y, 150);
    driver.showKeyboard();
    EXPECT_TRUE(Keyboard::of(*window).isVisible());
    driver.hideKeyboard();
    EXPECT_FALSE(Keyboard::of(*window).isVisible());
}

TEST_F(TextInputTest, AnAvoidingViewRisesClearOfTheKeyboardWhileItsTriggerEdits) {
    auto panel = std::make_shared<View>(gfx::Rect{0, 500, 390, 300});
    auto field = std::make_shared<TextField>(gfx::Rect{20, 200, 350, 40});
    panel->addSubview(field);
    window->addSubview(panel);
    // The panel is both the view that moves and the trigger whose editing descendants make it
    // move.
    KeyboardAvoiding::shared().setAvoidingView(panel, panel);

    ASSERT_TRUE(email->becomeFirstResponder());  // outside the trigger: nothing moves
    EXPECT_TRUE(panel->transform().isIdentity());
    ASSERT_TRUE(field->becomeFirstResponder());
    // The keyboard's top is at 553: the trigger's bottom (800) goes 8 above it.
    EXPECT_EQ(panel->transform().ty, -(800 + 8 - 553));
    EXPECT_EQ(panel->frame().y(), 500 - 255);
    window->endEditing(true);
    EXPECT_TRUE(panel->transform().isIdentity());
    // The shared instance outlives the test, so the registration is removed here.
    KeyboardAvoiding::shared().removeAvoidingView(panel.get());
}

}  // namespace
}  // namespace velk::ui
