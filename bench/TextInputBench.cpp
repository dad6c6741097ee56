// Long text in the report form, as a host hands it over: 1 MB committed by the input method and 1 MB pasted into
// the comment and the e-mail field, and the form opened with every configuration text 64 KB long. Figures:
// processor time of the main thread, through the layout and the frame that follow. Goals: 2 s for each megabyte,
// 1 s for the form. No peer does this work.
#include <time.h>

#include <cstdio>
#include <functional>
#include <string>

#include "devserver/DevServer.hpp"
#include <velk/agent/AppManager.hpp>
#include <velk/base/Console.hpp>
#include <velk/base/RunLoop.hpp>
#include <velk/screens/FeedbackFormViewController.hpp>
#include <velk/screens/ViewTextArea.hpp>
#include <velk/screens/ViewTextField.hpp>
#include <velk/ui/TextField.hpp>
#include <velk/ui/TextView.hpp>
#include <velk/ui/Window.hpp>

#include "support/ThreadTime.hpp"

using namespace velk;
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
}
