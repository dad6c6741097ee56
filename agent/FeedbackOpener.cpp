#include <velk/agent/FeedbackOpener.hpp>

#include <velk/agent/VelkAgentManager.hpp>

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
                              const std::optional<base::URL>& /*snapshot*/) {
    // The report form is made, filled from the context and slid in here once the feedback screens exist;
    // until then the opening ends with the manager knowing the kind.
    auto manager = std::dynamic_pointer_cast<VelkAgentManager>(context.delegate);
    if (manager && kind) {
        manager->stringFeedbackType = std::string(kind->kindWord);
    }
}

void FeedbackOpener::openChooser(const Context& /*context*/, bool /*animated*/) {
    // The kind chooser is made, filled from the context and brought in here once the feedback screens exist.
}

}  // namespace velk
