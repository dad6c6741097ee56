// Long text in the report form, as a host hands it over: 1 MB committed by the input method and 1 MB pasted into
// the comment and the e-mail field, and the form opened with every configuration text 64 KB long. Figures:
// processor time of the main thread, through the layout and the frame that follow. Goals: 2 s for each megabyte,
// 1 s for the form. No peer does this work.
// Then keys in a row, in the comment and the e-mail field holding 1 KB or 1 MB of ordinary text or of one unbroken
// word: Backspace held and a word typed at the end, then Left, Right and Backspace, and Left and Delete, in the
// middle. Each key is timed with the layout and the frame that follow it (processor time of the main thread) against
// the frame of the same window with nothing changed, taken in the same round. The row holds the slowest case's
// median ratio; goal: a key costs at most twice the unchanged frame.
#include <time.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "devserver/DevServer.hpp"
#include <velk/agent/AppManager.hpp>
#include <velk/base/Console.hpp>
#include <velk/base/RunLoop.hpp>
#include <velk/gfx/Image.hpp>
#include <velk/screens/FeedbackFormViewController.hpp>
#include <velk/screens/ViewTextArea.hpp>
#include <velk/screens/ViewTextField.hpp>
#include <velk/ui/TextField.hpp>
#include <velk/ui/TextView.hpp>
#include <velk/ui/Window.hpp>

#include "support/BenchTable.hpp"
#include "support/ThreadTime.hpp"

using namespace velk;
using bench::BenchTable;
using bench::secondsOf;

namespace {

std::string words(std::size_t bytes) {
    std::string text;
    for (int i = 0; text.size() < bytes; ++i) text += "word" + std::to_string(i) + " ";
    return text;
}

std::shared_ptr<ui::Window> phone() {
    auto window = std::make_shared<ui::Window>(gfx::Rect{0, 0, 390, 844});
    window->setSafeAreaInsets({47, 0, 34, 0});
    window->makeKeyAndVisible();
    // The bitmaps the agent readies for the window's frames when its screens open.
    const double scale = window->pictureScale();
    gfx::Image::reserve(static_cast<int>(std::ceil(390 * scale)), static_cast<int>(std::ceil(844 * scale)), 3);
    return window;
}

std::shared_ptr<FeedbackFormViewController> openForm(const std::shared_ptr<ui::Window>& window) {
    auto form = ui::View::loadFromNib<FeedbackFormViewController>();
    form->setFrame(window->bounds());
    window->addSubview(form);
    form->feedbackType = FeedbackType::bug;
    form->detailDictionay = devserver::DevServer::sampleConfig();
    form->mainWindow = window;
    form->updateFeedbackForm();
    base::RunLoop::main().runUntil([] { return false; }, FeedbackFormViewController::ContentStack::kAttachDelay * 2);
    window->layoutIfNeeded();
    window->snapshot();
    return form;
}

constexpr int kKeyRounds = 24;
constexpr double kKeyGoal = 2;  // the slowest key against the unchanged frame

// Lines of a few hundred characters, as a long comment has paragraphs.
std::string paragraphs(std::size_t bytes) {
    std::string text = words(bytes);
    for (std::size_t at = 400; at < text.size(); at += 400) {
        at = text.find(' ', at);
        if (at == std::string::npos) break;
        text[at] = '\n';
    }
    return text;
}

// One word without a space or a line break, as a pasted log line or encoded blob is.
std::string unbroken(std::size_t bytes) {
    static constexpr std::string_view kAlphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string text(bytes, 'A');
    std::uint32_t state = 12345;
    for (char& c : text) {
        state = state * 1664525 + 1013904223;
        c = kAlphabet[state >> 26];
    }
    return text;
}

// Keys pressed in a row on the same text, each with the layout and the frame that follow it; `moves` go before
// each timed key, each with its frame too, and are timed as keys of their own when `movesTimed`.
struct KeyCase {
    const char* name;
    std::vector<ui::Key> moves;
    std::optional<ui::Key> key;  // none: the next letter of a word typed
    bool movesTimed = false;
};

// The figures of one case, each key against the unchanged frame of its round.
struct KeySeries {
    std::string what;
    std::vector<double> keys, frames, ratios;
    void add(double key, double frame) {
        keys.push_back(key);
        frames.push_back(frame);
        ratios.push_back(key / frame);
    }
    double ratio() const { return BenchTable::median(ratios); }
};

void setInputText(ui::Window& window, ui::View& input, const std::string& text) {
    if (auto* field = dynamic_cast<ui::TextField*>(&input)) field->setText(text);
    if (auto* view = dynamic_cast<ui::TextView*>(&input)) {
        view->setText(text);
        // Told as a paste tells it, so the form hides its placeholder as it does for the user's text.
        if (auto delegate = view->delegate()) delegate->textViewDidChange(*view);
    }
    window.snapshot();
}

// The caret at the middle of the text, where a text runs on after it.
void caretToMiddle(ui::Window& window, ui::View& input) {
    if (auto* field = dynamic_cast<ui::TextField*>(&input)) field->setSelectedRange({field->text().size() / 2, 0});
    if (auto* view = dynamic_cast<ui::TextView*>(&input)) view->setSelectedRange({view->text().size() / 2, 0});
    window.snapshot();
}

const char* keyName(ui::Key key) {
    switch (key) {
        case ui::Key::left: return "Left";
        case ui::Key::right: return "Right";
        case ui::Key::deleteBackward: return "Backspace";
        case ui::Key::deleteForward: return "Delete";
        default: return "a key";
    }
}

// One key and its frame: the layout pass and the drawing, as the host's snapshot call makes them.
double keyWithFrame(ui::Window& window, const std::optional<ui::Key> key, int& typed) {
    static constexpr std::string_view kWord = "feedback";
    return secondsOf([&] {
        if (key) window.pressKey(*key);
        else window.insertText(std::string(1, kWord[typed++ % kWord.size()]));
        window.snapshot();
    });
}

// Each round times the unchanged frame, then the case's keys; no sample finds what the one before it laid out,
// since each key changes the text or the caret anew.
std::vector<KeySeries> keysInARow(ui::Window& window, const std::string& what, const std::vector<KeyCase>& cases) {
    std::vector<KeySeries> series;
    int typed = 0;
    for (const KeyCase& c : cases) {
        std::vector<KeySeries> found(c.movesTimed ? c.moves.size() + 1 : 1);
        for (std::size_t i = 0; i < found.size(); ++i) {
            const bool move = i < found.size() - 1;
            found[i].what = what + ", " + (move ? keyName(c.moves[i]) : c.name);
        }
        for (int round = 0; round < kKeyRounds; ++round) {
            const double frame = secondsOf([&] { window.snapshot(); });
            for (std::size_t i = 0; i < c.moves.size(); ++i) {
                const double seconds = keyWithFrame(window, c.moves[i], typed);
                if (c.movesTimed) found[i].add(seconds, frame);
            }
            found.back().add(keyWithFrame(window, c.key, typed), frame);
        }
        for (KeySeries& s : found) series.push_back(std::move(s));
    }
    return series;
}

void row(const char* what, double seconds, double goal) {
    std::printf("%-44s %8.3f s  (goal %.0f s) %s\n", what, seconds, goal, seconds <= goal ? "ok" : "OVER");
}

}  // namespace

int main() {
    base::console().setEnabled(false);
    AppManager& app = AppManager::shared();
    app.localization = devserver::DevServer::sampleConfig()["localeString"];
    app.fontName = "Inter";
    const std::string megabyte = words(1 << 20);
    struct Input {
        const char* name;
        bool comment;
    };
    for (const Input input : {Input{"comment", true}, Input{"e-mail field", false}}) {
        for (const bool pasted : {false, true}) {
            auto window = phone();
            auto form = openForm(window);
            std::shared_ptr<ui::View> field = input.comment ? std::static_pointer_cast<ui::View>(form->commentTextView->textReason.lock())
                                                            : std::static_pointer_cast<ui::View>(form->emailTextField->textFieldMessage.lock());
            field->becomeFirstResponder();
            window->setClipboard({[](const std::string&) {}, [&] { return std::optional<std::string>(megabyte); }});
            const double seconds = secondsOf([&] {
                if (pasted) window->pressKey(ui::Key::paste);
                else window->insertText(megabyte);
                window->layoutIfNeeded();
                window->snapshot();
            });
            const std::string what = std::string("1 MB ") + (pasted ? "pasted into the " : "committed into the ") + input.name;
            row(what.c_str(), seconds, 2);
        }
    }
    const std::string long64 = words(64 * 1024);
    for (auto& [key, value] : app.localization.items()) value = long64;
    auto window = phone();
    row("bug form opened with 64 KB texts", secondsOf([&] { openForm(window); }), 1);

    app.localization = devserver::DevServer::sampleConfig()["localeString"];
    struct Text {
        const char* name;
        std::string comment, line;  // the comment's has paragraphs; a field's is one line
    };
    const Text texts[] = {{"1 KB", paragraphs(1024), words(1024)},
                          {"1 MB", paragraphs(1 << 20), megabyte},
                          {"1 KB word", unbroken(1024), unbroken(1024)},
                          {"1 MB word", unbroken(1 << 20), unbroken(1 << 20)}};
    const std::vector<KeyCase> atEnd = {{"Backspace held", {}, ui::Key::deleteBackward},
                                        {"a word typed", {}, std::nullopt}};
    const std::vector<KeyCase> inMiddle = {{"Backspace after Left, Right", {ui::Key::left, ui::Key::right}, ui::Key::deleteBackward, true},
                                           {"Delete after Left", {ui::Key::left}, ui::Key::deleteForward}};
    std::printf("keys in a row, each with its layout and frame at scale %.0f, against the unchanged frame of its "
                "round (medians of %d rounds)\n", window->pictureScale(), kKeyRounds);
    std::vector<KeySeries> all;
    for (const Input input : {Input{"comment", true}, Input{"e-mail field", false}}) {
        auto keyWindow = phone();
        auto form = openForm(keyWindow);
        std::shared_ptr<ui::View> field = input.comment ? std::static_pointer_cast<ui::View>(form->commentTextView->textReason.lock())
                                                        : std::static_pointer_cast<ui::View>(form->emailTextField->textFieldMessage.lock());
        field->becomeFirstResponder();
        for (const Text& text : texts) {
            const std::string what = std::string(input.name) + ", " + text.name;
            setInputText(*keyWindow, *field, input.comment ? text.comment : text.line);
            for (const auto* cases : {&atEnd, &inMiddle}) {
                if (cases == &inMiddle) caretToMiddle(*keyWindow, *field);
                for (KeySeries& s : keysInARow(*keyWindow, what, *cases)) {
                    std::printf("  %-60s %8s, unchanged %8s, ratio %5.2f\n", s.what.c_str(),
                                BenchTable::seconds(BenchTable::median(s.keys)).c_str(),
                                BenchTable::seconds(BenchTable::median(s.frames)).c_str(), s.ratio());
                    all.push_back(std::move(s));
                }
            }
        }
    }
    const KeySeries& slowest = *std::max_element(all.begin(), all.end(), [](const KeySeries& a, const KeySeries& b) {
        return a.ratio() < b.ratio();
    });
    char goal[32];
    std::snprintf(goal, sizeof goal, "ratio <= %.0f", kKeyGoal);
    BenchTable::add({"key with its frame (" + slowest.what + ") vs unchanged frame",
                     BenchTable::seconds(BenchTable::median(slowest.keys)),
                     BenchTable::seconds(BenchTable::median(slowest.frames)), slowest.ratio(), goal,
                     slowest.ratio() <= kKeyGoal});
}
