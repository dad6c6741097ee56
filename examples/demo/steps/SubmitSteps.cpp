// One report of each kind filled in and sent as a user does: the floating button, the kind's card, taps and
// typing into the fields, submit. The step shows the thank-you view and the record the server stored, or, when
// the server fails, the failure alert and that the form kept the input.
#include "../ReportFiller.hpp"
#include "../TourStep.hpp"
#include "devserver/DevServer.hpp"

namespace {

const ReportFiller::Report kFeedback{"feedback", "velk.chooser.feedback", 5, "ada@example.com", "Design",
                                     {"Easy to read", "Looks great"}, "Lovely to use every day."};
const ReportFiller::Report kBug{"bug", "velk.chooser.bugs", 0, "ada@example.com", "Crash", {"While saving"},
                                "The app closes when I save a note."};
const ReportFiller::Report kFeature{"feature", "velk.chooser.feature", 0, "ada@example.com", "New screen",
                                    {"Reports"}, "A weekly summary of my notes would help."};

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

const TourStep::Registration kSubmitFeedback{
    50, "submit-feedback", [](Tour& tour) { return submit(tour, kFeedback, "", "03-thanks"); }};

const TourStep::Registration kSubmitBug{51, "submit-bug", [](Tour& tour) { return submit(tour, kBug); }};

const TourStep::Registration kSubmitFeature{52, "submit-feature",
                                            [](Tour& tour) { return submit(tour, kFeature); }};

// The three kinds against a server that refuses the record: the user is told, and the form keeps what they
// entered for another try.
const TourStep::Registration kSubmitRefused{84, "submit-refused", [](Tour& tour) -> TourStep::Outcome {
    if (!tour.server) return {true, "skipped: needs the local feedback server"};
    tour.server->setFault(velk::devserver::Route::record, velk::devserver::Fault::withBody(500, "{}"));
    std::string outcomes;
    bool expected = true;
    for (const ReportFiller::Report* report : {&kFeedback, &kBug, &kFeature}) {
        const TourStep::Outcome outcome = submit(tour, *report, report->kind + "-");
        expected = expected && outcome.text.find("the form kept its input") != std::string::npos;
        outcomes += (outcomes.empty() ? "" : " | ") + report->kind + ": " + outcome.text;
    }
    tour.server->clearFaults();
    return {expected, outcomes};
}};

}  // namespace
