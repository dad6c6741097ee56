// One report of each kind filled in and sent as a user does: the floating button, the kind's card, taps and
// typing into the fields, submit. The step shows the thank-you view and the record the server stored, or, when
// the server fails, the failure alert and that the form kept the input.
#include "../ReportFiller.hpp"
#include "../TourOffer.hpp"
#include "../TourStep.hpp"
#include "devserver/DevServer.hpp"

namespace {

using Kind = TourOffer::Kind;

// The kind's report as the server lets a user fill it: its first category and sub-categories.
TourOffer::Filled reportOf(const Tour& tour, Kind kind) {
    const TourOffer offer(tour);
    switch (kind) {
        case Kind::feedback: return offer.report(kind, 5, "Lovely to use every day.", 2);
        case Kind::bug: return offer.report(kind, 0, "The app closes when I save a note.");
        case Kind::feature: return offer.report(kind, 0, "A weekly summary of my notes would help.");
    }
    return {};
}

// Fills and sends the report. Pictures: NN-<step>-<prefix>filled, then -alert and -kept or -thanks; a
// `thanksPicture` names the thank-you view's picture instead.
TourStep::Outcome submit(Tour& tour, const ReportFiller::Report& report, const std::string& prefix = "",
                         const std::string& thanksPicture = "") {
    ReportFiller filler(tour, report);
    const auto fail = [&](const std::string& what) {
        filler.closeAll();
        return TourStep::Outcome{false, what};
    };
    if (auto problem = filler.open()) return fail(*problem);
    if (auto problem = filler.fill()) return fail(*problem);
    filler.showTop();
    tour.savePicture(prefix + "filled");
    switch (filler.submit()) {
        case ReportFiller::Ending::none:
            return fail("neither the thank-you view nor an alert came after submit");
        case ReportFiller::Ending::alert: {
            tour.savePicture(prefix + "alert");
            const std::string message = filler.answerAlert();
            const std::vector<std::string> lost = filler.lostInput();
            std::string kept = "the form kept its input (" + filler.keptInputWords() + ")";
            if (!lost.empty()) {
                kept = "the form LOST its";
                for (const std::string& part : lost) kept += " " + part;
            }
            filler.showTop();
            tour.savePicture(prefix + "kept");
            filler.closeAll();
            return {false, "failure alert \"" + message + "\"; " + kept};
        }
        case ReportFiller::Ending::thanks: break;
    }
    filler.settleThanks();
    if (thanksPicture.empty()) {
        tour.savePicture(prefix + "thanks");
    } else {
        tour.savePictureNamed(thanksPicture);
    }
    bool matches = true;
    const std::string stored = filler.storedRecord(&matches).value_or("no local server to show the record");
    const bool left = filler.leaveThanks();
    filler.closeAll();
    return {matches && left, "thank-you; " + stored + (left ? "" : "; the thank-you view stayed")};
}

// Sends the kind's report, or skips when the server does not let a user send one.
TourStep::Outcome submitKind(Tour& tour, Kind kind, const std::string& thanksPicture = "") {
    const TourOffer::Filled filled = reportOf(tour, kind);
    if (!filled.report) return TourStep::Outcome::skip(filled.why);
    return submit(tour, *filled.report, "", thanksPicture);
}

const TourStep::Registration kSubmitFeedback{
    50, "submit-feedback", [](Tour& tour) { return submitKind(tour, Kind::feedback, "03-thanks"); }};

const TourStep::Registration kSubmitBug{51, "submit-bug", [](Tour& tour) { return submitKind(tour, Kind::bug); }};

const TourStep::Registration kSubmitFeature{52, "submit-feature",
                                            [](Tour& tour) { return submitKind(tour, Kind::feature); }};

// The three kinds against a server that refuses the record: the user is told, and the form keeps what they
// entered for another try.
const TourStep::Registration kSubmitRefused{84, "submit-refused", [](Tour& tour) -> TourStep::Outcome {
    if (!tour.server) return TourStep::Outcome::skip("the fault is played by the local feedback server");
    tour.server->setFault(velk::devserver::Route::record, velk::devserver::Fault::withBody(500, "{}"));
    std::string outcomes;
    bool expected = true;
    const TourOffer offer(tour);
    for (Kind kind : offer.kinds()) {
        const TourOffer::Filled filled = reportOf(tour, kind);
        if (!filled.report) continue;
        const TourStep::Outcome outcome = submit(tour, *filled.report, filled.report->kind + "-");
        expected = expected && outcome.text.find("the form kept its input") != std::string::npos;
        outcomes += (outcomes.empty() ? "" : " | ") + filled.report->kind + ": " + outcome.text;
    }
    tour.server->clearFaults();
    if (outcomes.empty()) return TourStep::Outcome::skip("the server offers no kind a user can fill");
    return {expected, outcomes};
}};

}  // namespace
