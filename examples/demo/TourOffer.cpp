/*
 * Turns the server configuration into what the tour can play. The constructor reads the
 * ConfigurationDocument's feedbackTypes into `offered_`, keeping the server's order and dropping
 * repeats and type words missing from kKinds. The kKinds table links each Kind to its
 * configuration type word, its lower-case word and its chooser card identifier, and info() looks
 * rows up by Kind. report() and firstReport() build a ReportFiller::Report from the kind's
 * settings, or give the reason no report can be filled. ratingLimit() and severities() read
 * further fields of the same settings.
 */
#include "TourOffer.hpp"

#include <algorithm>
#include <cstdlib>

namespace {

using velk::ConfigurationDocument;

struct KindInfo {
    TourOffer::Kind kind;
    std::string_view typeWord;  // the word of "feedbackTypes"
    const char* word;
    const char* card;           // the chooser card's accessibility identifier
};

// Each Kind needs exactly one row here, because info() dereferences find_if's result without
// checking for the end.
constexpr KindInfo kKinds[] = {
    {TourOffer::Kind::feedback, "FEEDBACK", "feedback", "velk.chooser.feedback"},
    {TourOffer::Kind::bug, "BUGS", "bug", "velk.chooser.bugs"},
    {TourOffer::Kind::feature, "FEATURE_REQUEST", "feature", "velk.chooser.feature"},
};

const KindInfo& info(TourOffer::Kind kind) {
    return *std::find_if(std::begin(kKinds), std::end(kKinds), [&](const KindInfo& k) { return k.kind == kind; });
}

}  // namespace

// An offered type word that appears twice gives one entry, and words with no row in kKinds are
// left out. Example: feedbackTypes BUGS, FEEDBACK, BUGS gives `offered_` = {bug, feedback}.
TourOffer::TourOffer(const velk::base::Value& configuration) : document_(configuration) {
    for (const ConfigurationDocument::Kind& offered : document_.feedbackTypes()) {
        for (const KindInfo& known : kKinds) {
            if (known.typeWord == offered.typeWord &&
                std::find(offered_.begin(), offered_.end(), known.kind) == offered_.end()) {
                offered_.push_back(known.kind);
            }
        }
    }
}

bool TourOffer::offers(Kind kind) const { return std::find(offered_.begin(), offered_.end(), kind) != offered_.end(); }

// The order of `preferred` decides, not the server's order. Example: with {feature, bug} offered,
// the default {feedback, bug, feature} returns bug.
std::optional<TourOffer::Kind> TourOffer::first(std::initializer_list<Kind> preferred) const {
    for (Kind kind : preferred) {
        if (offers(kind)) return kind;
    }
    return std::nullopt;
}

std::string TourOffer::word(Kind kind) { return info(kind).word; }

// The lookup goes through every kind ConfigurationDocument knows, not just the offered ones, so
// settings of a kind that is not offered can still be read. An empty object comes back when no
// known kind has the type word.
velk::base::Value TourOffer::settings(Kind kind) const {
    for (const ConfigurationDocument::Kind& known : ConfigurationDocument::kinds()) {
        if (known.typeWord == info(kind).typeWord) return document_.settings(known);
    }
    return velk::base::Value::object();
}

// Entries without a name are dropped, and sub-categories are kept only when they are non-empty
// strings. A named category with no valid sub-category stays in the list with an empty one.
std::vector<std::pair<std::string, std::vector<std::string>>> TourOffer::categories(Kind kind) const {
    std::vector<std::pair<std::string, std::vector<std::string>>> found;
    for (const velk::base::Value& entry : velk::base::listOr(settings(kind), ConfigurationDocument::kCategories)) {
        const std::string name = velk::base::textOr(entry, ConfigurationDocument::kCategoryName);
        if (name.empty()) continue;
        std::vector<std::string> subs;
        for (const velk::base::Value& sub : velk::base::listOr(entry, ConfigurationDocument::kCategoryFeedbacks)) {
            if (sub.is_string() && !sub.get<std::string>().empty()) subs.push_back(sub.get<std::string>());
        }
        found.emplace_back(name, std::move(subs));
    }
    return found;
}

std::optional<TourOffer::Category> TourOffer::category(Kind kind) const {
    for (const auto& [name, subs] : categories(kind)) {
        if (!subs.empty()) return Category{name, subs.front()};
    }
    return std::nullopt;
}

// The category is chosen in this order: the first category with sub-categories, then the first
// category at all. After that comes a refusal, but only when the category is required and the raw
// list has entries that are all unnamed. Otherwise the report goes without a category. With 3
// sub-categories, chips 1 takes the first one and chips 5 takes all 3.
TourOffer::Filled TourOffer::report(Kind kind, int stars, std::string comment, std::size_t chips) const {
    if (!offers(kind)) return {std::nullopt, "the server offers no " + word(kind) + " reports"};
    const auto all = categories(kind);
    const auto withSubs = std::find_if(all.begin(), all.end(), [](const auto& c) { return !c.second.empty(); });
    // The email is fixed, and the category fields start empty and are set below.
    ReportFiller::Report report{word(kind), info(kind).card, stars, "ada@example.com", {}, {}, std::move(comment)};
    if (withSubs != all.end()) {
        report.category = withSubs->first;
        report.subCategories.assign(withSubs->second.begin(),
                                    withSubs->second.begin() + std::min(chips, withSubs->second.size()));
    } else if (!all.empty()) {
        report.category = all.front().first;
    } else if (ConfigurationDocument::wholeNumberFlag(settings(kind), ConfigurationDocument::kReqCategory)
                   .value_or(false) &&
               !velk::base::listOr(settings(kind), ConfigurationDocument::kCategories).empty()) {
        // Entries without a name: the form lists them and asks for one, but none can be chosen by its name.
        return {std::nullopt, "the " + word(kind) + " form asks for a category and the server offers none"};
    }
    return {std::move(report), {}};
}

// The first report that can be filled wins. When none can, `why` is the reason of the last kind
// tried. An empty `preferred` keeps the default reason.
TourOffer::Filled TourOffer::firstReport(std::initializer_list<Kind> preferred, int stars,
                                         const std::string& comment) const {
    Filled filled{std::nullopt, "the server offers no kind of report"};
    for (Kind kind : preferred) {
        filled = report(kind, stars, comment);
        if (filled.report) break;
    }
    return filled;
}

// A whole number is tried first, then text parsed with atoi. So "4" gives 4, while text that is
// not a number, or no value at all, gives 0.
int TourOffer::ratingLimit(Kind kind) const {
    const velk::base::Value limits = settings(kind);
    if (auto number = velk::base::wholeNumber(limits, "ratingLimit")) return static_cast<int>(*number);
    const std::string text = velk::base::textOr(limits, "ratingLimit");
    return text.empty() ? 0 : std::atoi(text.c_str());
}

// Read from the bug settings whether or not bug reports are offered; entries that are not strings,
// or are empty, are dropped.
std::vector<std::string> TourOffer::severities() const {
    std::vector<std::string> found;
    for (const velk::base::Value& entry : velk::base::listOr(settings(Kind::bug), "severities")) {
        if (entry.is_string() && !entry.get<std::string>().empty()) found.push_back(entry.get<std::string>());
    }
    return found;
}
