#include <velk/agent/FeedbackOpener.hpp>

#include <velk/agent/ConfigurationDocument.hpp>
#include <velk/agent/VelkAgentManager.hpp>
#include <velk/agent/WindowSnapshot.hpp>
#include <velk/gfx/AttributedString.hpp>
#include <velk/screens/FeedbackFormViewController.hpp>
#include <velk/screens/FeedbackView.hpp>
#include <velk/ui/ScrollView.hpp>
#include <velk/ui/Window.hpp>

namespace velk {

std::optional<std::string> FeedbackOpener::singleOfferedType(const base::Value& configuration) {
    const auto types = base::listOfTexts(configuration, ConfigurationDocument::kFeedbackTypes);
    if (!types || types->size() != 1) {
        return std::nullopt;
    }
    return types->front();
}

bool FeedbackOpener::wantsDefaultScreenshot(const base::Value& configuration,
                                            const ConfigurationDocument::Kind* kind) {
    const std::string_view key = kind ? kind->settingsKey : ConfigurationDocument::kFeedbackSettings;
    return base::flagOr(base::dictOr(configuration, key), ConfigurationDocument::kDefaultScreenshot);
}

namespace {

// The steps both screens open with: placed just below the window, added to it, given the opening fields, then
// `build` (the screen's own fields and its update) and brought up to y 0, sliding or at once.
template <typename Screen, typename Build>
std::shared_ptr<Screen> present(const FeedbackOpener::Context& context, bool animated, Build build) {
    auto screen = ui::View::loadFromNib<Screen>();
    const gfx::Rect window = context.window->frame();
    screen->setFrame({0, window.height(), window.width(), window.height()});
    screen->setAutoresizingMask(ui::kFlexibleWidth | ui::kFlexibleHeight);  // follows the window's size
    context.window->addSubview(screen);
    screen->detailDictionay = context.detailDictionay;
    screen->mainWindow = context.window;
    screen->delegate = context.delegate;
    screen->stringVersion = context.stringVersion;
    screen->stringProId = context.stringProId;
    screen->stringOrgId = context.stringOrgId;
    build(*screen);
    const gfx::Rect shown{0, 0, window.width(), window.height()};
    if (animated) {
        ui::View::animate(FeedbackFormViewController::kSlideDuration, [&screen, shown] { screen->setFrame(shown); });
    } else {
        screen->setFrame(shown);
    }
    return screen;
}

}  // namespace

void FeedbackOpener::openForm(const Context& context, const ConfigurationDocument::Kind* kind,
                              const std::optional<base::URL>& snapshot) {
    if (!context.window) {
        return;
    }
    auto form = present<FeedbackFormViewController>(context, true, [kind](FeedbackFormViewController& opened) {
        opened.feedbackType = kind ? feedbackTypeFromRawValue(kind->kindWord).value_or(FeedbackType::bug)
                                   : FeedbackType::feedback;
        opened.updateFeedbackForm();
    });
    if (auto manager = std::dynamic_pointer_cast<VelkAgentManager>(context.delegate)) {
        manager->feedbackFormViewController = form;
        if (kind) {
            manager->stringFeedbackType = std::string(kind->kindWord);
        }
        if (snapshot) {
            form->viewModel.setScreenShotPath(snapshot->absoluteString());
            form->scrollViewMain->setContentOffset({0, 0}, false);
        }
    }
    // Whatever the form's build put in the window meanwhile stays beneath the form.
    context.window->bringSubviewToFront(form.get());
}

void FeedbackOpener::openChooser(const Context& context, bool animated) {
    if (!context.window) {
        return;
    }
    auto manager = std::dynamic_pointer_cast<VelkAgentManager>(context.delegate);
    // One chooser at a time: the one already in this window comes to the front, one elsewhere closes.
    if (auto shown = manager ? manager->feedbackView : nullptr) {
        if (shown->superviewPtr() == context.window.get()) {
            context.window->bringSubviewToFront(shown.get());
            return;
        }
        shown->closeView();
    }
    auto chooser = present<FeedbackView>(context, animated, [&context](FeedbackView& opened) {
        opened.isDark = context.isDark;
        opened.updateFeedbackView();
    });
    if (manager) {
        manager->feedbackView = chooser;
    }
    // A card may take the window's picture: its memory is readied meanwhile, away from the main thread.
    WindowSnapshot::prepare(*context.window);
    // A card's form may show its message as HTML: the reader is loaded meanwhile, away from the main thread too.
    for (const ConfigurationDocument::Kind& kind : ConfigurationDocument::kinds()) {
        const auto settings = context.detailDictionay.find(kind.settingsKey);
        if (settings != context.detailDictionay.end() &&
            !base::textOr(*settings, ConfigurationDocument::kDialogMsg).empty()) {
            gfx::AttributedString::prepareHTML();
            break;
        }
    }
}

}  // namespace velk
