// Long text in the report form, as a host hands it over: 1 MB committed by the input method and 1 MB pasted into
// the comment and the e-mail field, and the form opened with every configuration text 64 KB long. Figures:
// processor time of the main thread, through the layout and the frame that follow. Goals: 2 s for each megabyte,
// 1 s for the form. No peer does this work.
// Then a key at 1 MB: the caret keys, both deletes and a typed character in each field, each through the layout
// and the frame that follow (processor time of the main thread, median of samples taken in rounds over the keys).
// No other program does this work, so the row holds the goal, 2 ms for the slowest key; each key's figure with the
// field holding 1 KB is printed beside it, to show what the length costs.
#include <time.h>

#include <cmath>
#include <cstdio>
#include <functional>
#include <optional>
#include <string>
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

constexpr int kKeySamples = 15;
constexpr double kKeyGoal = 0.002;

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

struct KeyTimes {
    std::string what;
    double longText = 0, shortText = 0;
};

// The time of one key (or a typed character) in the input holding `text`, the caret at its end (for the forward
// delete, where the up key takes it).
double keySeconds(ui::Window& window, ui::View& input, const std::string& text, const std::optional<ui::Key> key) {
    if (auto* field = dynamic_cast<ui::TextField*>(&input)) field->setText(text);
    if (auto* view = dynamic_cast<ui::TextView*>(&input)) {
        view->setText(text);
        // Told as a paste tells it, so the form hides its placeholder as it does for the user's text.
        if (auto delegate = view->delegate()) delegate->textViewDidChange(*view);
    }
    if (key == ui::Key::deleteForward) window.pressKey(ui::Key::up);
    window.layoutIfNeeded();
    window.snapshot();
    return secondsOf([&] {
        if (key) window.pressKey(*key);
        else window.insertText("x");
        window.layoutIfNeeded();
        window.snapshot();
    });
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
    const std::string longComment = paragraphs(1 << 20), shortComment = paragraphs(1024);
    const std::string shortLine = words(1024);
    struct Key {
        const char* name;
        std::optional<ui::Key> key;
    };
    const Key keys[] = {{"left", ui::Key::left},         {"right", ui::Key::right},
                        {"up", ui::Key::up},             {"down", ui::Key::down},
                        {"home", ui::Key::home},         {"end", ui::Key::end},
                        {"delete", ui::Key::deleteBackward}, {"forward delete", ui::Key::deleteForward},
                        {"typed character", std::nullopt}};
    KeyTimes slowest;
    for (const Input input : {Input{"comment", true}, Input{"e-mail field", false}}) {
        auto keyWindow = phone();
        auto form = openForm(keyWindow);
        std::shared_ptr<ui::View> field = input.comment ? std::static_pointer_cast<ui::View>(form->commentTextView->textReason.lock())
                                                        : std::static_pointer_cast<ui::View>(form->emailTextField->textFieldMessage.lock());
        field->becomeFirstResponder();
        // In rounds over every key and length, so that a slower spell of the machine falls on all of them alike.
        const std::string& longText = input.comment ? longComment : megabyte;
        const std::string& shortText = input.comment ? shortComment : shortLine;
        std::vector<std::vector<double>> longSamples(std::size(keys)), shortSamples(std::size(keys));
        for (int round = 0; round < kKeySamples; ++round) {
            for (std::size_t k = 0; k < std::size(keys); ++k) {
                longSamples[k].push_back(keySeconds(*keyWindow, *field, longText, keys[k].key));
                shortSamples[k].push_back(keySeconds(*keyWindow, *field, shortText, keys[k].key));
            }
        }
        for (std::size_t k = 0; k < std::size(keys); ++k) {
            const KeyTimes times{std::string(keys[k].name) + " in the " + input.name,
                                 BenchTable::median(longSamples[k]), BenchTable::median(shortSamples[k])};
            std::printf("  %-36s at 1 MB %s, at 1 KB %s\n", times.what.c_str(), BenchTable::seconds(times.longText).c_str(),
                        BenchTable::seconds(times.shortText).c_str());
            if (times.longText > slowest.longText) slowest = times;
        }
    }
    char goal[32];
    std::snprintf(goal, sizeof goal, "ours <= %.0f ms", kKeyGoal * 1000);
    BenchTable::add({"a key at 1 MB (" + slowest.what + ")", BenchTable::seconds(slowest.longText),
                     BenchTable::seconds(kKeyGoal), slowest.longText / kKeyGoal, goal, slowest.longText <= kKeyGoal});
}
