#include <velk/agent/FeedbackOpener.hpp>

#include <velk/agent/VelkAgentManager.hpp>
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

void FeedbackOpener::openForm(const Context& context, const ConfigurationDocument::Kind* kind,
                              const std::optional<base::URL>& snapshot) {
    if (!context.window) {
        return;
    }
    auto form = ui::View::loadFromNib<FeedbackFormViewController>();
    const gfx::Rect window = context.window->frame();
    // Just below the visible area, from where it slides up.
    form->setFrame({0, window.height(), window.width(), window.height()});
    context.window->addSubview(form);
    form->feedbackType = kind ? feedbackTypeFromRawValue(kind->kindWord).value_or(FeedbackType::bug)
                              : FeedbackType::feedback;
    form->detailDictionay = context.detailDictionay;
    form->mainWindow = context.window;
    form->delegate = context.delegate;
    form->stringVersion = context.stringVersion;
    form->stringProId = context.stringProId;
    form->stringOrgId = context.stringOrgId;
    form->updateFeedbackForm();
    ui::View::animate(FeedbackFormViewController::kSlideDuration, [&form, window] {
        form->setFrame({0, 0, window.width(), window.height()});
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
    context.window->addSubview(form);
}

void FeedbackOpener::openChooser(const Context& context, bool animated) {
    if (!context.window) {
        return;
    }
    auto chooser = ui::View::loadFromNib<FeedbackView>();
    const gfx::Rect window = context.window->frame();
    chooser->setFrame({0, window.height(), window.width(), window.height()});
    context.window->addSubview(chooser);
    chooser->delegate = context.delegate;
    chooser->isDark = context.isDark;
    chooser->mainWindow = context.window;
    chooser->detailDictionay = context.detailDictionay;
    chooser->stringOrgId = context.stringOrgId;
    chooser->stringProId = context.stringProId;
    chooser->stringVersion = context.stringVersion;
    chooser->updateFeedbackView();
    const gfx::Rect shown{0, 0, window.width(), window.height()};
    if (animated) {
        ui::View::animate(FeedbackFormViewController::kSlideDuration, [&chooser, shown] { chooser->setFrame(shown); });
    } else {
        chooser->setFrame(shown);
    }
    if (auto manager = std::dynamic_pointer_cast<VelkAgentManager>(context.delegate)) {
        manager->feedbackView = chooser;
    }
}

}  // namespace velk
