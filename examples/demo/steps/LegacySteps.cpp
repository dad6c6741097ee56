// The three older single-kind forms, made by a host as the agent never makes them: each is filled and sent, the
// bug report with a screenshot taken through the form's own action; then the server's records folder is read back.
#include <algorithm>
#include <filesystem>
#include <set>
#include <tuple>

#include "../TourOffer.hpp"
#include "../TourStep.hpp"
#include <velk/agent/ColorHex.hpp>
#include <velk/agent/ConfigurationDocument.hpp>
#include <velk/base/FileManager.hpp>
#include <velk/legacy/FeatureFeedbackView.hpp>
#include <velk/legacy/FeedbackFormView.hpp>
#include <velk/legacy/ReportBugFormView.hpp>
#include <velk/screens/ViewSingleSelect.hpp>
#include <velk/screens/ViewTextArea.hpp>
#include <velk/screens/ViewThanks.hpp>
#include <velk/ui/Button.hpp>
#include <velk/ui/ScrollView.hpp>
#include <velk/ui/TextView.hpp>
#include <velk/ui/Window.hpp>
#include "devserver/DevServer.hpp"

namespace {

namespace fs = std::filesystem;
using velk::LegacyFormView;

using Kind = TourOffer::Kind;

// Long enough for a pop-up to slide in, or for one of the two steps that take it away (slide, then fade).
constexpr double kPopupSeconds = 1.0;

// A form as a host would show one: the manager's window, configuration, identifiers and brand colour, the manager
// as receiver and as holder of the form's kind view, so that a capture hides the form.
template <class Form>
std::shared_ptr<Form> showForm(Tour& tour, std::shared_ptr<Form> velk::VelkAgentManager::*field) {
    auto& manager = tour.manager;
    auto form = velk::ui::View::loadFromNib<Form>();
    form->setFrame(tour.window->bounds());
    form->mainWindow = tour.window;
    form->delegate = manager.shared_from_this();
    form->isDark = manager.isDark;
    form->detailDictionay = manager.detailDictionay;
    form->bgColor = velk::colorFromHex(velk::ConfigurationDocument(manager.detailDictionay)
                                           .brandingText(velk::ConfigurationDocument::kBrandingPrimaryButtonBg));
    static_cast<velk::ProductIdentifiers&>(*form) = manager;
    tour.window->addSubview(form);
    manager.*field = form;
    form->updateFeedbackForm();
    tour.driver.runUntilIdle();
    return form;
}

template <class Form>
void closeForm(Tour& tour, const std::shared_ptr<Form>& form, std::shared_ptr<Form> velk::VelkAgentManager::*field) {
    form->closeView();
    tour.manager.*field = nullptr;
    form->delegate.reset();
    tour.driver.runUntilIdle();
}

// A list row's text lies under the row's button: the touch goes to the text's place, and lands on the button.
bool tapText(Tour& tour, const std::string& text) {
    auto label = tour.driver.findByText(text);
    if (!label) return false;
    const velk::gfx::Rect place = label->convert(label->bounds(), nullptr);
    return tour.driver.tapAt({place.midX(), place.midY()}) != nullptr;
}

// Picks the category through the field's pop-up list, as a person does, and switches its first row on.
bool chooseCategory(Tour& tour, LegacyFormView& form, const std::string& category, const std::string& row) {
    if (!form.viewSingleSelect) return false;
    auto field = form.viewSingleSelect->viewField.lock();
    if (!field || !tour.driver.tap(*field)) return false;
    tour.driver.advance(kPopupSeconds);
    if (!tapText(tour, category)) return false;
    tour.driver.advance(kPopupSeconds);
    tour.driver.advance(kPopupSeconds);
    return tapText(tour, row);
}

bool typeComment(Tour& tour, LegacyFormView& form, const std::string& comment) {
    auto input = form.viewTextArea ? form.viewTextArea->textReason.lock() : nullptr;
    if (!input || !tour.driver.typeText(*input, comment)) return false;
    form.endEditing(true);
    tour.driver.runUntilIdle();
    return true;
}

// Taps submit and waits for the thank-you view or an alert; the outcome names the stored record.
TourStep::Outcome submit(Tour& tour, LegacyFormView& form, const std::string& what) {
    auto& manager = tour.manager;
    const std::size_t before = tour.server ? tour.server->records().size() : 0;
    auto button = tour.driver.findByIdentifier("velk.legacy.submit");
    if (!button || !tour.driver.tap(*button)) return {false, what + "; submit not tappable"};
    const auto ended = [&] {
        return tour.driver.presentedAlert() != nullptr || (manager.viewThanks && manager.viewThanks->superviewPtr());
    };
    tour.waitForReply(ended);
    if (auto alert = tour.driver.presentedAlert()) {
        const std::string message = alert->message().value_or("");
        tour.driver.tapAlertAction(alert->actions().front()->title());
        return {false, what + "; alert \"" + message + "\""};
    }
    if (!ended()) return {false, what + "; neither the thank-you view nor an alert came"};
    tour.driver.advance(3.0);
    if (manager.viewThanks && manager.viewThanks->superviewPtr()) manager.viewThanks->skipTapped();
    tour.driver.runUntilIdle();
    form.endEditing(true);
    if (!tour.server) return {true, what + "; thank-you"};
    const auto records = tour.server->records();
    if (records.size() <= before) return {false, what + "; thank-you, but no record stored"};
    const auto& stored = records.back();
    return {true, what + "; thank-you; record " + fs::path(stored.folder).filename().string() + " stored (" +
                      velk::base::textOr(stored.record, "feedbackType") + ", platformName \"" +
                      velk::base::textOr(stored.record, "platformName") + "\")"};
}

// The star a user taps for the detailed section: two, or the rating limit where that is lower.
int detailStar(const TourOffer& offer) { return std::min(2, offer.ratingLimit(Kind::feedback)); }

// Why the kind's older form cannot be filled with this server's settings; none when it can.
std::optional<std::string> unfit(const TourOffer& offer, Kind kind) {
    if (!offer.category(kind)) {
        return "the server's " + TourOffer::word(kind) + " settings have no category with a sub-category";
    }
    if (kind == Kind::feedback && detailStar(offer) < 1) {
        return "the rating limit " + std::to_string(offer.ratingLimit(kind)) + " opens no detailed section";
    }
    return std::nullopt;
}

const TourStep::Registration kLegacyFeature{
    70, "legacy-feature", [](Tour& tour) -> TourStep::Outcome {
        const TourOffer offer(tour);
        if (auto why = unfit(offer, Kind::feature)) return TourStep::Outcome::skip(*why);
        const TourOffer::Category category = *offer.category(Kind::feature);
        auto form = showForm(tour, &velk::VelkAgentManager::featureFeedbackView);
        const bool filled = chooseCategory(tour, *form, category.name, category.subCategory) &&
                            typeComment(tour, *form, "A weekly summary of my notes, sent on Mondays.");
        tour.savePicture();
        auto outcome = filled ? submit(tour, *form, "feature request form")
                              : TourStep::Outcome{false, "the feature request form could not be filled"};
        closeForm(tour, form, &velk::VelkAgentManager::featureFeedbackView);
        return outcome;
    }};

const TourStep::Registration kLegacyFeedback{
    71, "legacy-feedback", [](Tour& tour) -> TourStep::Outcome {
        const TourOffer offer(tour);
        if (auto why = unfit(offer, Kind::feedback)) return TourStep::Outcome::skip(*why);
        const TourOffer::Category category = *offer.category(Kind::feedback);
        const int star = detailStar(offer);
        auto form = showForm(tour, &velk::VelkAgentManager::feedbackFormView);
        const bool rated = form->buttonStar.size() == velk::FeedbackFormView::kStars &&
                           tour.driver.tap(*form->buttonStar[std::size_t(star - 1)]) && !form->viewInner->isHidden();
        const bool filled = rated && chooseCategory(tour, *form, category.name, category.subCategory) &&
                            typeComment(tour, *form, "The list is hard to read at night.");
        tour.savePicture();
        auto outcome = filled ? submit(tour, *form, "general feedback form, " + std::to_string(star) +
                                                        (star == 1 ? " star" : " stars"))
                              : TourStep::Outcome{false, "the general feedback form could not be filled"};
        closeForm(tour, form, &velk::VelkAgentManager::feedbackFormView);
        return outcome;
    }};

const TourStep::Registration kLegacyBug{
    72, "legacy-bug", [](Tour& tour) -> TourStep::Outcome {
        const TourOffer offer(tour);
        if (auto why = unfit(offer, Kind::bug)) return TourStep::Outcome::skip(*why);
        const TourOffer::Category category = *offer.category(Kind::bug);
        const std::vector<std::string> severities = offer.severities();
        auto form = showForm(tour, &velk::VelkAgentManager::reportBugFormView);
        bool filled = chooseCategory(tour, *form, category.name, category.subCategory);
        // The severity field lists the configured severities: the user takes the highest but one.
        if (auto severity = form->viewSeverities ? form->viewSeverities->viewField.lock() : nullptr;
            filled && !severities.empty() && severity && tour.driver.tap(*severity)) {
            tour.driver.advance(kPopupSeconds);
            filled = tapText(tour, severities[severities.size() - std::min<std::size_t>(2, severities.size())]);
            tour.driver.advance(kPopupSeconds);
            tour.driver.advance(kPopupSeconds);
        }
        filled = filled && typeComment(tour, *form, "The app closes when I save a long note.");
        auto shot = tour.driver.findByIdentifier("velk.legacy.screenshot");
        if (!filled || !shot || !tour.driver.tap(*shot)) {
            closeForm(tour, form, &velk::VelkAgentManager::reportBugFormView);
            return {false, "the bug report form could not be filled"};
        }
        tour.driver.runUntilIdle();
        const bool formHidden = form->isHidden();
        auto take = tour.driver.findByIdentifier("velk.screenshotPrompt.take");
        if (!take || !tour.driver.tap(*take)) {
            closeForm(tour, form, &velk::VelkAgentManager::reportBugFormView);
            return {false, "no screenshot prompt"};
        }
        tour.driver.advance(velk::VelkAgentManager::kScreenshotHandOverDelay);
        tour.driver.runUntilIdle();
        tour.savePicture();
        if (!formHidden || form->isHidden() || !form->isScreenshot) {
            closeForm(tour, form, &velk::VelkAgentManager::reportBugFormView);
            return {false, "the screenshot did not come back to the form"};
        }
        // The fields under the preview: the severity, the comment and the attachment box.
        if (auto scroll = form->scrollViewMain.lock()) {
            scroll->setContentOffset({0, scroll->contentSize().height - scroll->bounds().height()}, false);
            tour.driver.runUntilIdle();
            tour.savePicture("fields");
        }
        auto outcome = submit(tour, *form, "bug report form with its screenshot");
        if (outcome.ok && tour.server && tour.server->records().back().mediaFiles.empty()) {
            outcome = {false, outcome.text + ", but without the picture"};
        }
        closeForm(tour, form, &velk::VelkAgentManager::reportBugFormView);
        return outcome;
    }};

// What the server's store holds of the three forms: each record names the forms' own platform.
const TourStep::Registration kLegacyRecords{
    73, "legacy-records", [](Tour& tour) -> TourStep::Outcome {
        if (!tour.server) return {true, "no local server; the records are the server's to show"};
        const fs::path folder = fs::path(tour.serverStore()) / "records";
        std::set<std::string> kinds;
        std::set<std::string> folders;
        std::error_code error;
        for (const auto& entry : fs::directory_iterator(folder, error)) {
            const auto text =
                velk::base::FileManager::defaultManager().contents((entry.path() / "record.json").string());
            const auto record = text ? velk::base::parseJSON(*text) : std::nullopt;
            if (!record || velk::base::textOr(*record, "platformName") != LegacyFormView::kPlatformName) continue;
            kinds.insert(velk::base::textOr(*record, "feedbackType"));
            folders.insert(entry.path().filename().string());
        }
        std::string names;
        for (const std::string& name : folders) names += (names.empty() ? "" : ", ") + name;
        // The kinds whose older form this tour played and the server's settings let it fill.
        const TourOffer offer(tour);
        std::set<std::string> expected;
        bool anyPlayed = false;
        for (const auto& [kind, type, step] : {std::tuple{Kind::feature, "FEATURE_REQUEST", "legacy-feature"},
                                               std::tuple{Kind::feedback, "FEEDBACK", "legacy-feedback"},
                                               std::tuple{Kind::bug, "BUG_REPORT", "legacy-bug"}}) {
            anyPlayed = anyPlayed || tour.played(step);
            if (tour.played(step) && !unfit(offer, kind)) expected.insert(type);
        }
        if (!anyPlayed) return TourStep::Outcome::skip("no older form was played before this step");
        if (expected.empty()) return TourStep::Outcome::skip("no older form could be filled with this server's settings");
        const bool all = kinds == expected;
        const std::string stored = all ? "the " + std::to_string(expected.size()) + " legacy records"
                                       : std::to_string(kinds.size()) + " of the " + std::to_string(expected.size()) +
                                             " legacy kinds";
        return {all, "the server stored " + stored + " in " + folder.string() + (names.empty() ? "" : ": " + names)};
    }};

}  // namespace
