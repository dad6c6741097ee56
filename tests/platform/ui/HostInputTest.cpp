#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <limits>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <velk/base/Console.hpp>
#include <velk/base/NotificationCenter.hpp>
#include <velk/base/RunLoop.hpp>
#include <velk/gfx/AttributedString.hpp>
#include "platform/ui/GeometryPrinting.hpp"
#include "support/MainLoopFixture.hpp"
#include <velk/ui/Keyboard.hpp>
#include <velk/ui/ScrollView.hpp>
#include <velk/ui/TextField.hpp>
#include <velk/ui/TextView.hpp>
#include <velk/ui/UTF16Text.hpp>
#include <velk/ui/Window.hpp>
#include <velk/ui/testing/Driver.hpp>

namespace velk::ui {
namespace {

// Refuses digits and anything past ten UTF-16 units, as the agent's fields limit what they take.
class Limits : public TextFieldDelegate, public TextViewDelegate {
public:
    bool textFieldShouldChangeCharactersInRange(TextField& field, TextRange range, const std::string& text) override {
        return allows(field.text(), range, text);
    }
    bool textViewShouldChangeTextInRange(TextView& view, TextRange range, const std::string& text) override {
        return allows(view.text(), range, text);
    }
    std::vector<std::string> offered;

private:
    bool allows(const std::string& now, TextRange range, const std::string& text) {
        offered.push_back(text);
        if (text.find_first_of("0123456789") != std::string::npos) return false;
        return UTF16Text::length(now) - range.length + UTF16Text::length(text) <= 10;
    }
};

// Takes everything, counting the questions and the changes.
class Counter : public TextFieldDelegate, public TextViewDelegate {
public:
    bool textFieldShouldChangeCharactersInRange(TextField&, TextRange, const std::string&) override { return ++asked > 0; }
    bool textViewShouldChangeTextInRange(TextView&, TextRange, const std::string&) override { return ++asked > 0; }
    void textViewDidChange(TextView&) override { ++changes; }
    std::size_t asked = 0, changes = 0;
};

class HostInputTest : public velk::testing::MainLoopFixture {
protected:
    void SetUp() override {
        window->makeKeyAndVisible();
        for (const auto& field : {name, email}) {
            field->setDelegate(limits);
            window->addSubview(field);
        }
        notes->setDelegate(limits);
        window->addSubview(notes);
        window->setClipboard({[this](const std::string& text) { clipboard = text; }, [this] { return clipboard; }});
    }

    std::shared_ptr<Window> window = std::make_shared<Window>(gfx::Rect{0, 0, 390, 844});
    // Added out of reading order: tab follows the screen, not the tree.
    std::shared_ptr<TextField> email = std::make_shared<TextField>(gfx::Rect{20, 160, 350, 40});
    std::shared_ptr<TextField> name = std::make_shared<TextField>(gfx::Rect{20, 100, 350, 40});
    std::shared_ptr<TextView> notes = std::make_shared<TextView>(gfx::Rect{20, 220, 350, 120});
    std::shared_ptr<Limits> limits = std::make_shared<Limits>();
    std::optional<std::string> clipboard;
    ui::testing::Driver driver{window, loop.clock()};
};

std::string caretText(const std::string& text, TextRange selection) {
    auto bytes = UTF16Text::byteRange(text, selection);
    if (!bytes) return "?";
    std::string out = text;
    if (selection.length == 0) return out.insert(bytes->first, "|");
    out.insert(bytes->second, "]");
    return out.insert(bytes->first, "[");
}

// Each row starts from an empty input, types the texts and presses the keys in turn ("k:" prefix), and shows
// the text with the caret as "|" (or the selection in brackets).
TEST_F(HostInputTest, TextAndEditingKeysGoThroughTheDelegate) {
    const std::map<std::string, Key> keys = {
        {"k:back", Key::deleteBackward}, {"k:del", Key::deleteForward}, {"k:left", Key::left},
        {"k:right", Key::right},         {"k:up", Key::up},             {"k:down", Key::down},
        {"k:home", Key::home},           {"k:end", Key::end},           {"k:all", Key::selectAll},
        {"k:return", Key::enter},
    };
    struct Case {
        bool multiline;
        std::vector<std::string> steps;
        std::string expected;
    };
    const Case cases[] = {
        {false, {"héllo"}, "héllo|"},
        {false, {"Жук 日本"}, "Жук 日本|"},
        {false, {"cafe\u0301", "k:back"}, "caf|"},                    // a composed letter goes whole
        {false, {"a🇫🇷b", "k:left", "k:back"}, "a|b"},                // so does a flag
        {false, {"ab", "k:home", "k:del", "x"}, "x|b"},
        {false, {"abc", "k:left", "k:left", "k:right", "Z"}, "abZ|c"},
        {false, {"abc", "k:home", "k:left", "k:end", "k:right"}, "abc|"},
        {false, {"ab", "k:all"}, "[ab]"},
        {false, {"ab", "k:all", "k:left"}, "|ab"},
        {false, {"a1b2c"}, "abc|"},                                   // digits refused one by one
        {false, {"abcdefghijklmn"}, "abcdefghij|"},                    // the limit holds
        {true, {"one", "k:return", "three", "k:up"}, "one|\nthree"},
        {true, {"one", "k:return", "xy", "k:up", "k:up", "k:down"}, "one\n|xy"},
        {true, {"ab", "k:return", "cd", "k:home", "k:up", "k:end"}, "ab|\ncd"},
        {true, {"ab\ncd", "k:down"}, "ab\ncd|"},
        {false, {"x🇫🇷🇩🇪y", "k:left", "k:left", "k:back"}, "x|🇩🇪y"},  // flags pair up from the start
        {false, {"e\u0301te\u0301", "k:home", "k:right", "k:del"}, "e\u0301|e\u0301"},
        {true, {"ab\ncd\nef", "k:up", "k:left", "k:up", "k:down", "k:down"}, "ab\ncd\ne|f"},
    };
    for (const Case& c : cases) {
        std::string trace;
        for (const auto& step : c.steps) trace += step + " ";
        SCOPED_TRACE(trace);
        View& input = c.multiline ? static_cast<View&>(*notes) : static_cast<View&>(*name);
        name->setText("");
        notes->setText("");
        driver.tap(input);
        ASSERT_TRUE(input.isFirstResponder());
        for (const auto& step : c.steps) {
            if (step.starts_with("k:")) {
                window->pressKey(keys.at(step));
            } else {
                EXPECT_TRUE(window->insertText(step));
            }
        }
        if (c.multiline) {
            EXPECT_EQ(caretText(notes->text(), notes->selectedRange()), c.expected);
        } else {
            EXPECT_EQ(caretText(name->text(), name->selectedRange()), c.expected);
        }
    }
}

TEST_F(HostInputTest, TextWithNothingEditingGoesNowhere) {
    EXPECT_FALSE(window->insertText("a"));
    EXPECT_FALSE(window->pressKey(Key::deleteBackward));
    EXPECT_TRUE(limits->offered.empty());
}

TEST_F(HostInputTest, TabMovesThroughTheInputsInReadingOrder) {
    driver.tap(*name);
    std::vector<View*> visited;
    for (int i = 0; i < 4; ++i) {
        window->pressKey(Key::tab);
        visited.push_back(window->firstResponder().get());
    }
    EXPECT_EQ(visited, (std::vector<View*>{email.get(), notes.get(), name.get(), email.get()}));
    window->pressKey(Key::backTab);
    EXPECT_TRUE(name->isFirstResponder());

    // A hidden input is passed over; a tab typed in text moves on too.
    email->setHidden(true);
    window->insertText("Al\tps");
    EXPECT_EQ(name->text(), "Al");
    EXPECT_EQ(notes->text(), "ps");
}

TEST_F(HostInputTest, CopyCutAndPasteGoThroughTheHostsClipboard) {
    driver.typeText(*name, "hello");
    EXPECT_FALSE(window->pressKey(Key::copy)) << "nothing selected";
    window->pressKey(Key::selectAll);
    EXPECT_TRUE(window->pressKey(Key::copy));
    EXPECT_EQ(clipboard, "hello");
    window->pressKey(Key::cut);
    EXPECT_EQ(name->text(), "");

    window->pressKey(Key::tab);
    window->pressKey(Key::paste);
    window->pressKey(Key::paste);
    EXPECT_EQ(email->text(), "hellohello");
    limits->offered.clear();
    window->pressKey(Key::paste);  // past the limit: refused whole, as one change
    EXPECT_EQ(email->text(), "hellohello");
    EXPECT_EQ(limits->offered, std::vector<std::string>{"hello"});
}

// A host's clipboard call may spin a loop of its own (GLib's gtk_clipboard_wait_for_text does), which turns ours,
// draws a frame and delivers more input before the call returns. Each row does one thing in that loop while a paste
// reads the clipboard ("xy") or a cut writes it, in a field and in a text view that hold "ab" (all of it selected for
// a cut); what the user typed is never lost, the clipboard is read once, and the text lands where the caret is then.
TEST_F(HostInputTest, AClipboardCallThatTurnsTheLoopIsSafe) {
    using Meanwhile = std::function<void(Window&, std::shared_ptr<View>& input, View& other)>;
    struct Case {
        const char* what;
        Key key;
        Meanwhile meanwhile;
        std::optional<std::string> input;  // none: the input is gone
        std::string other;
        bool taken;
    };
    const Meanwhile drawn = [](Window&, std::shared_ptr<View>&, View&) {};
    const Meanwhile typed = [](Window& w, std::shared_ptr<View>&, View&) {
        w.insertText("cd");
        w.pressKey(Key::deleteBackward);
    };
    const Meanwhile pastedAgain = [](Window& w, std::shared_ptr<View>&, View&) { EXPECT_TRUE(w.pressKey(Key::paste)); };
    const Meanwhile movedOn = [](Window&, std::shared_ptr<View>&, View& other) { other.becomeFirstResponder(); };
    const Meanwhile ended = [](Window& w, std::shared_ptr<View>&, View&) { w.endEditing(true); };
    const Meanwhile gone = [](Window&, std::shared_ptr<View>& input, View&) {
        input->removeFromSuperview();
        input.reset();
    };
    const Case cases[] = {
        {"paste, a frame drawn", Key::paste, drawn, "abxy", "", true},
        {"paste, text typed", Key::paste, typed, "abcxy", "", true},
        {"paste, pressed again", Key::paste, pastedAgain, "abxyxy", "", true},
        {"paste, the caret moved on", Key::paste, movedOn, "ab", "xy", true},
        {"paste, editing ended", Key::paste, ended, "ab", "", false},
        {"paste, the input gone", Key::paste, gone, std::nullopt, "", false},
        {"cut, a frame drawn", Key::cut, drawn, "", "", true},
        {"cut, text typed over the selection", Key::cut, typed, "c", "", true},
        {"cut, the caret moved on", Key::cut, movedOn, "ab", "", true},
        {"cut, the input gone", Key::cut, gone, std::nullopt, "", true},
    };
    auto textOf = [](const View& view) {
        const auto* field = dynamic_cast<const TextField*>(&view);
        return field ? field->text() : dynamic_cast<const TextView&>(view).text();
    };
    for (const bool multiline : {false, true}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(multiline ? "text view, " : "field, ") + c.what);
            // Held by the window alone, so an input that leaves it is freed.
            std::shared_ptr<View> input, other;
            if (multiline) {
                input = std::make_shared<TextView>(gfx::Rect{20, 400, 350, 120});
                other = std::make_shared<TextField>(gfx::Rect{20, 540, 350, 40});
            } else {
                input = std::make_shared<TextField>(gfx::Rect{20, 400, 350, 40});
                other = std::make_shared<TextView>(gfx::Rect{20, 460, 350, 120});
            }
            window->addSubview(input);
            window->addSubview(other);
            const std::weak_ptr<View> otherHeld = other;
            other.reset();
            driver.typeText(*input, "ab");
            if (c.key == Key::cut) window->pressKey(Key::selectAll);

            Meanwhile meanwhile = c.meanwhile;
            int reads = 0;
            std::string written;
            // Once, as a person's one act: the loop turns, runs what came in and draws.
            auto spin = [&] {
                if (!meanwhile) return;
                base::RunLoop::main().async([&, act = std::exchange(meanwhile, nullptr)] { act(*window, input, *otherHeld.lock()); });
                base::RunLoop::main().runOnce();
                window->snapshot(1);
            };
            window->setClipboard({[&](const std::string& text) {
                                      spin();
                                      written = text;
                                  },
                                  [&]() -> std::optional<std::string> {
                                      ++reads;
                                      spin();
                                      return "xy";
                                  }});
            EXPECT_EQ(window->pressKey(c.key), c.taken);
            EXPECT_EQ(input ? std::optional(textOf(*input)) : std::nullopt, c.input);
            EXPECT_EQ(textOf(*otherHeld.lock()), c.other);
            EXPECT_EQ(reads, c.key == Key::paste ? 1 : 0);
            EXPECT_EQ(written, c.key == Key::cut ? "ab" : "");
            window->endEditing(true);
            if (input) input->removeFromSuperview();
            otherHeld.lock()->removeFromSuperview();
        }
    }
}

// Typed from the host, a long text is asked for a character at a time but changes the input once; pasted, it is
// one question. Either way it is kept whole, and only what the input shows is laid out.
TEST_F(HostInputTest, ALongTextFromTheHostIsKeptWholeAndLaidOutInPart) {
    std::string text;
    for (int i = 0; text.size() < 256 * 1024; ++i) text += "word" + std::to_string(i) + (i % 50 == 49 ? "\n" : " ");
    text += "end";
    std::string oneLine = text;
    std::replace(oneLine.begin(), oneLine.end(), '\n', ' ');
    const std::size_t characters = UTF16Text::graphemeCount(text);
    auto counter = std::make_shared<Counter>();
    name->setDelegate(counter);
    notes->setDelegate(counter);
    int fieldChanges = 0;
    name->addAction([&](Control&) { ++fieldChanges; }, ControlEvent::editingChanged);
    struct Case {
        bool multiline, pasted;
    };
    for (const Case c : {Case{false, false}, Case{false, true}, Case{true, false}, Case{true, true}}) {
        SCOPED_TRACE(std::string(c.multiline ? "text view" : "field") + (c.pasted ? " paste" : " typed"));
        View& input = c.multiline ? static_cast<View&>(*notes) : static_cast<View&>(*name);
        const std::string& typed = c.multiline ? text : oneLine;
        name->setText("");
        notes->setText("");
        driver.tap(input);
        counter->asked = counter->changes = 0;
        fieldChanges = 0;
        clipboard = typed;
        const std::size_t before = gfx::AttributedString::bytesLaidOut();
        if (c.pasted) {
            window->pressKey(Key::paste);
        } else {
            // Line breaks press return: a text view takes them, a field would end editing.
            window->insertText(typed);
        }
        window->layoutIfNeeded();
        window->snapshot();
        EXPECT_EQ(c.multiline ? notes->text() : name->text(), typed);
        const std::size_t lines = c.multiline && !c.pasted ? std::count(typed.begin(), typed.end(), '\n') : 0;
        EXPECT_EQ(counter->asked, c.pasted ? 1 : characters);
        // Each return is a change of its own.
        EXPECT_EQ(c.multiline ? counter->changes : static_cast<std::size_t>(fieldChanges), 2 * lines + 1);
        EXPECT_LT(gfx::AttributedString::bytesLaidOut() - before, 64u * 1024);
    }

    // Refused past the limit: each different character is asked for once, not every one.
    name->setText("");
    name->setDelegate(limits);
    driver.tap(*name);
    limits->offered.clear();
    window->insertText(oneLine);
    EXPECT_EQ(name->text(), "word word ");
    EXPECT_LT(limits->offered.size(), 30u);
}

// A line longer than its field moves so that the caret stays in the field, following it to either end; a text view
// scrolls to its caret. The field holds more than it lays out, so the part shown moves under the caret too.
TEST_F(HostInputTest, TheCaretStaysInsideItsInputThroughALongText) {
    std::string text;
    for (int i = 0; text.size() < 64 * 1024; ++i) text += "word" + std::to_string(i) + (i % 40 == 39 ? "\n" : " ");
    std::string line = text;
    std::replace(line.begin(), line.end(), '\n', ' ');
    auto counter = std::make_shared<Counter>();
    name->setDelegate(counter);
    notes->setDelegate(counter);

    driver.tap(*name);
    window->insertText(line);
    const gfx::Rect box = name->bounds();
    const auto caretX = [&] {
        window->layoutIfNeeded();
        const gfx::Rect caret = name->caretRect();
        EXPECT_GE(caret.minY(), box.minY());
        EXPECT_LE(caret.maxY(), box.maxY());
        return caret.minX();
    };
    EXPECT_NEAR(caretX(), box.maxX(), 1) << "typed to the end";
    window->pressKey(Key::home);
    EXPECT_NEAR(caretX(), box.minX(), 1);
    window->pressKey(Key::end);
    EXPECT_NEAR(caretX(), box.maxX(), 1);
    // A few characters back, the caret moves and the line stays.
    for (int i = 0; i < 3; ++i) window->pressKey(Key::left);
    const double back = caretX();
    EXPECT_LT(back, box.maxX() - 10);
    EXPECT_GT(back, box.maxX() - 60);
    // Far from either end, past what was laid out at first: in the field all the way.
    for (int i = 0; i < 3000; ++i) window->pressKey(Key::left);
    EXPECT_GE(caretX(), box.minX());
    EXPECT_LE(caretX(), box.maxX());
    window->insertText("typed");
    EXPECT_GE(caretX(), box.minX());
    EXPECT_LE(caretX(), box.maxX());

    driver.tap(*notes);
    window->insertText(text);
    const auto caretShown = [&] {
        window->layoutIfNeeded();
        const gfx::Rect caret = notes->caretRect();
        const double top = notes->contentOffset().y;
        return caret.minY() >= top && caret.maxY() <= top + notes->bounds().height();
    };
    EXPECT_TRUE(caretShown()) << "typed to the end";
    EXPECT_GT(notes->contentOffset().y, 0);
    for (int i = 0; i < 30; ++i) window->pressKey(Key::up);
    EXPECT_TRUE(caretShown()) << "up through the lines";
    window->pressKey(Key::deleteBackward);
    EXPECT_TRUE(caretShown());
}

// Ends editing at the return key, as the report form's fields do.
class ResignsOnReturn : public TextFieldDelegate {
public:
    bool textFieldShouldReturn(TextField& field) override {
        field.resignFirstResponder();
        return false;
    }
};

// A field longer than its text nobody is editing shows the start of its text inside its text rectangle, whether it
// was filled in by the program or the user's editing just ended: its picture there is that of a field holding only
// the text's first characters. While editing, the caret stays in the text rectangle.
TEST_F(HostInputTest, ALongLineNobodyEditsShowsItsStartInItsTextRectangle) {
    const std::string address = "ann.christina.westerhagen@research-department.example.org";
    auto resigns = std::make_shared<ResignsOnReturn>();
    auto field = std::make_shared<TextField>(gfx::Rect{20, 400, 200, 40});
    auto prefix = std::make_shared<TextField>(gfx::Rect{20, 460, 200, 40});
    for (const auto& f : {field, prefix}) {
        f->setBorderStyle(TextField::BorderStyle::roundedRect);
        f->setDelegate(resigns);
        window->addSubview(f);
    }
    prefix->setText(address.substr(0, 13));
    // The field's left part as drawn, from its edge over the text rectangle's inset (7 points) to well into the text.
    const auto leftPart = [&](const TextField& f, double width = 60) {
        const gfx::Image picture = window->snapshot();
        const double scale = picture.scale();
        std::vector<std::uint32_t> pixels;
        for (int y = static_cast<int>(f.frame().minY() * scale); y < static_cast<int>(f.frame().maxY() * scale); ++y)
            for (int x = static_cast<int>(f.frame().minX() * scale); x < static_cast<int>((f.frame().minX() + width) * scale); ++x)
                pixels.push_back(picture.pixel(x, y));
        return pixels;
    };
    struct Case {
        const char* what;
        std::function<void()> fill;
    };
    const Case cases[] = {
        {"filled in by the program", [&] { field->setText(address); }},
        {"typed, then return", [&] {
             driver.tap(*field);
             window->insertText(address);
             window->pressKey(Key::enter);
         }},
        {"typed, then another input tapped", [&] {
             driver.tap(*field);
             window->insertText(address);
             driver.tap(*name);
             name->resignFirstResponder();
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        field->setText("");
        c.fill();
        ASSERT_FALSE(field->isEditing());
        EXPECT_EQ(field->text(), address);
        EXPECT_TRUE(leftPart(*field) == leftPart(*prefix));
    }

    driver.tap(*field);
    window->layoutIfNeeded();
    EXPECT_GT(field->caretRect().minX(), field->bounds().width() / 2);
    EXPECT_LT(field->caretRect().maxX(), field->bounds().width());
    EXPECT_FALSE(leftPart(*field) == leftPart(*prefix)) << "editing, the line shows the caret at the end";
    EXPECT_TRUE(leftPart(*field, 6.5) == leftPart(*prefix, 6.5)) << "and nothing of it under the border";
}

// Whatever size the host asks for, the window takes one it can draw, says so, and draws it or nothing.
TEST_F(HostInputTest, AnAbsurdSizeIsClampedAndTheSnapshotNeverFails) {
    const double inf = std::numeric_limits<double>::infinity(), nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        gfx::Size asked, expected;
    };
    const Case cases[] = {
        {{1073741840, 4}, {Window::kMaxSide, 4}},
        {{2147483647, 4}, {Window::kMaxSide, 4}},
        {{1e9, 1e9}, {Window::kMaxSide, Window::kMaxSide}},
        {{inf, 4}, {Window::kMaxSide, 4}},
        {{nan, -inf}, {0, 0}},
        {{-20, 4}, {0, 4}},
        {{300, 200}, {300, 200}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.asked.width) + " x " + std::to_string(c.asked.height));
        std::vector<std::string> lines;
        base::Console::Handler previous =
            base::console().setHandler([&](base::Console::Level, std::string_view line) { lines.emplace_back(line); });
        window->resize(c.asked);
        base::console().setHandler(previous);
        EXPECT_EQ(window->bounds().size, c.expected);
        EXPECT_EQ(lines.size(), c.asked == c.expected ? 0u : 1u);
        if (c.expected.height > 4) continue;  // a full-size bitmap is more than a test should allocate
        const gfx::Image image = window->snapshot(1);
        EXPECT_EQ(image.pixelWidth(), static_cast<int>(c.expected.width));
        EXPECT_GE(image.stride(), image.pixelWidth() * 4);
        EXPECT_EQ(image.pngData().has_value(), !image.isEmpty());
    }
    // More pixels than a bitmap side can have: drawn at the scale it can have, not a failure.
    window->resize({Window::kMaxSide, 2});
    const gfx::Image widest = window->snapshot(Window::kMaxSide);
    EXPECT_EQ(widest.pixelWidth(), gfx::Image::kMaxPixelDimension);
    EXPECT_LT(widest.scale(), Window::kMaxSide);
}

TEST_F(HostInputTest, APhysicalKeyboardIsNeverDrawnButStillAnnounced) {
    std::vector<gfx::Rect> frames;
    auto token = base::NotificationCenter::defaultCenter().addObserver(
        Keyboard::kWillShowNotification, [&](const base::Notification& n) { frames.push_back(*Keyboard::frameEnd(n.userInfo)); });
    window->setHasPhysicalKeyboard(true);
    EXPECT_TRUE(window->hasPhysicalKeyboard());
    driver.typeText(*name, "x");
    EXPECT_FALSE(driver.findByIdentifier("keyboard"));
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_EQ(frames[0], (gfx::Rect{0, 844, 390, 0}));
}

TEST_F(HostInputTest, TheWheelScrollsTheScrollViewUnderThePointer) {
    auto outer = std::make_shared<ScrollView>(gfx::Rect{0, 400, 390, 400});
    outer->setContentSize({390, 1000});
    auto inner = std::make_shared<ScrollView>(gfx::Rect{0, 0, 195, 200});
    inner->setContentSize({195, 300});
    outer->addSubview(inner);
    window->addSubview(outer);
    const gfx::Point overInner{50, 450}, overOuter{300, 450};

    EXPECT_TRUE(window->scroll(overInner, 0, 60));
    EXPECT_EQ(inner->contentOffset(), (gfx::Point{0, 60}));
    EXPECT_EQ(outer->contentOffset(), (gfx::Point{0, 0}));

    // The inner one stops at its end; the rest of the turn moves the outer one.
    window->scroll(overInner, 0, 100);
    EXPECT_EQ(inner->contentOffset(), (gfx::Point{0, 100}));
    window->scroll(overInner, 0, 100);
    EXPECT_EQ(outer->contentOffset(), (gfx::Point{0, 100}));

    window->scroll(overOuter, 0, 10'000);
    EXPECT_EQ(outer->contentOffset(), (gfx::Point{0, 600}));
    EXPECT_FALSE(window->scroll(overOuter, 40, 0)) << "no room sideways";
    window->scroll(overOuter, 0, -50);
    EXPECT_EQ(outer->contentOffset(), (gfx::Point{0, 550}));
    EXPECT_FALSE(window->scroll({10, 10}, 0, 50)) << "nothing scrolls there";
}

TEST_F(HostInputTest, AResizeLaysOutAgainAndMovesTheKeyboard) {
    auto cover = std::make_shared<View>(window->bounds());
    cover->setAutoresizingMask(kFlexibleWidth | kFlexibleHeight);
    window->insertSubview(cover, 0);
    int resized = 0;
    auto token = base::NotificationCenter::defaultCenter().addObserver(
        Window::kDidResizeNotification, [&](const base::Notification&) { ++resized; }, window);
    driver.tap(*name);
    ASSERT_TRUE(Keyboard::of(*window).isVisible());

    window->resize({800, 600});
    EXPECT_EQ(window->bounds(), (gfx::Rect{0, 0, 800, 600}));
    EXPECT_EQ(cover->frame(), (gfx::Rect{0, 0, 800, 600}));
    EXPECT_EQ(Keyboard::of(*window).frame().maxY(), 600);
    auto keys = driver.findByIdentifier("keyboard");
    ASSERT_TRUE(keys);
    EXPECT_EQ(keys->frame().width(), 800);
    window->resize({800, 600});
    EXPECT_EQ(resized, 1);
}

}  // namespace
}  // namespace velk::ui
