/*
 * Wraps the server's configuration JSON and reads typed values from it. Each value comes through a
 * base helper that supplies a fallback when the key is absent or has the wrong type. A fixed table
 * of three kinds links a type word, a kind word and a settings key. feedbackTypes filters the
 * document's list through this table, and thanksMessage finds a kind's settings by its kind word.
 * No accessor changes the stored document.
 */
#include <velk/agent/ConfigurationDocument.hpp>

namespace velk {

const std::vector<ConfigurationDocument::Kind>& ConfigurationDocument::kinds() {
    // The order here only sets the lookup order; feedbackTypes keeps the document's own order.
    static const std::vector<Kind> all{
        {"FEEDBACK", "feedback", kFeedbackSettings},
        {"BUGS", "reportBug", kBugSettings},
        {"FEATURE_REQUEST", "featureFeedback", kFeatureReqSettings},
    };
    return all;
}

const ConfigurationDocument::Kind* ConfigurationDocument::kindForKindWord(std::string_view kindWord) {
    for (const Kind& kind : kinds()) {
        // The returned pointers point into the static table, so they stay valid for the life of
        // the program.
        if (kind.kindWord == kindWord) {
            return &kind;
        }
    }
    return nullptr;
}

const ConfigurationDocument::Kind* ConfigurationDocument::kindForTypeWord(std::string_view typeWord) {
    for (const Kind& kind : kinds()) {
        if (kind.typeWord == typeWord) {
            return &kind;
        }
    }
    return nullptr;
}

ConfigurationDocument::ConfigurationDocument(base::Value document) : document_(std::move(document)) {}

// A document that is not an object, such as null or an array, counts as empty, and so does {}.
bool ConfigurationDocument::isEmpty() const { return !document_.is_object() || document_.empty(); }

std::optional<std::vector<std::string>> ConfigurationDocument::enabledTechnology() const {
    return base::listOfTexts(document_, kEnabledTechnology);
}

std::optional<base::Value> ConfigurationDocument::localeString() const {
    // With a nullptr fallback, a missing or non-object table comes back as something other than an
    // object. That lets an absent table give no value, while an empty {} table is still returned.
    const base::Value table = base::dictOr(document_, kLocaleString, nullptr);
    if (!table.is_object()) {
        return std::nullopt;
    }
    return table;
}

base::Value ConfigurationDocument::widgetLookAndFeel() const { return base::dictOr(document_, kWidgetLookAndFeel); }

base::Value ConfigurationDocument::branding() const { return base::dictOr(document_, kBranding); }

std::string ConfigurationDocument::lookAndFeelColor(std::string_view key) const {
    return base::textOr(widgetLookAndFeel(), key);
}

std::string ConfigurationDocument::brandingText(std::string_view key) const { return base::textOr(branding(), key); }

bool ConfigurationDocument::showNPSPage() const { return base::flagOr(document_, kShowNPSPage); }

double ConfigurationDocument::videoAudioMaxDurationMinutes() const {
    // The default is two minutes when the key gives no number.
    return base::numberOr(document_, kVideoAudioMaxDuration, 2);
}

std::vector<ConfigurationDocument::Kind> ConfigurationDocument::feedbackTypes() const {
    std::vector<Kind> offered;
    for (const std::string& word : base::listOfTexts(document_, kFeedbackTypes).value_or(std::vector<std::string>{})) {
        // Type words not in the table are dropped, and repeats are kept; for example, [A, unknown,
        // A] gives A's kind twice.
        if (const Kind* kind = kindForTypeWord(word)) {
            offered.push_back(*kind);
        }
    }
    return offered;
}

base::Value ConfigurationDocument::settings(const Kind& kind) const { return base::dictOr(document_, kind.settingsKey); }

base::Value ConfigurationDocument::feedbackSettings() const { return base::dictOr(document_, kFeedbackSettings); }

std::string ConfigurationDocument::thanksMessage(std::string_view kindWord) const {
    const Kind* kind = kindForKindWord(kindWord);
    // An unknown kind word gives empty text instead of failing.
    return kind ? base::textOr(settings(*kind), kThanksMsg) : std::string();
}

std::string ConfigurationDocument::title() const { return base::textOr(document_, kTitle); }

std::string ConfigurationDocument::subtitle() const { return base::textOr(document_, kSubtitle); }

std::string ConfigurationDocument::logo() const { return base::textOr(document_, kLogo); }

std::string ConfigurationDocument::bannerText() const { return base::textOr(document_, kBannerText); }

std::optional<bool> ConfigurationDocument::requireEmail() const { return wholeNumberFlag(document_, kRequireEmail); }

std::optional<long long> ConfigurationDocument::uploadFileMaxSize() const {
    return base::wholeNumber(document_, kUploadFileMaxSize);
}

bool ConfigurationDocument::captureSystemDetails() const { return base::flagOr(document_, kCaptureSystemDetails); }

std::optional<bool> ConfigurationDocument::wholeNumberFlag(const base::Value& dict, std::string_view key) {
    const std::optional<long long> number = base::wholeNumber(dict, key);
    if (!number) {
        return std::nullopt;
    }
    // Only exactly 1 gives true, so 0, 2 or -1 give false; a missing or non-whole value gives no
    // answer at all.
    return *number == 1;
}

std::string ConfigurationDocument::localizedText(const base::Value& table, std::string_view key) {
    return base::textOr(table, key);
}

}  // namespace velk
