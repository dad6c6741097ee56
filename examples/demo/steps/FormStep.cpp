// The report form of each kind as the host's `open(module:)` shows it, then the comment being typed with the
// keyboard up; then the same on a smaller phone's screen.
#include <algorithm>

#include <velk/screens/FeedbackFormViewController.hpp>
#include <velk/screens/VLNavigationbarView.hpp>
#include <velk/screens/ViewTextArea.hpp>
#include <velk/ui/Button.hpp>
#include <velk/ui/ImageView.hpp>
#include <velk/ui/TextView.hpp>

#include <velk/ui/Screen.hpp>
#include <velk/ui/Window.hpp>

#include "../ReportFiller.hpp"
#include "../TourOffer.hpp"
#include "../TourStep.hpp"

namespace {

using velk::VelkAgentManager;

// Opens the kind's form and lets it slide in and fetch its logo; none when no form came.
std::shared_ptr<velk::FeedbackFormViewController> openForm(Tour& tour, VelkAgentManager::VelkModule module) {
    VelkAgentManager::open(module);
    auto form = tour.manager.feedbackFormViewController;
    if (!form || !form->superview()) {
        return nullptr;
    }
    tour.driver.advance(velk::FeedbackFormViewController::kSlideDuration);
    tour.waitUntil([&] { return form->navigationView->logoImage->image().has_value(); }, 5);
    tour.driver.runUntilIdle();
    return form;
}

// Closes the form as the user does, with its close button.
bool closeForm(Tour& tour, const velk::FeedbackFormViewController& form) {
    const bool tapped = tour.driver.tap(*form.navigationView->dismissButton);
    tour.driver.runUntilIdle();
    return tapped && !form.superview();
}

VelkAgentManager::VelkModule moduleOf(TourOffer::Kind kind) {
    switch (kind) {
        case TourOffer::Kind::bug: return VelkAgentManager::VelkModule::BUGS;
        case TourOffer::Kind::feature: return VelkAgentManager::VelkModule::FEATURE_REQUEST;
        case TourOffer::Kind::feedback: break;
    }
    return VelkAgentManager::VelkModule::FEEDBACK;
}

// Each offered kind's form, then the comment of the first one with a comment (the bug form's where it is
// offered) typed, scrolled to first as a user does, with the keyboard up.
TourStep::Outcome showForms(Tour& tour) {
    struct Kind {
        VelkAgentManager::VelkModule module;
        const char* picture;
    };
    const TourOffer offer(tour);
    std::string shown;
    for (const Kind& kind : {Kind{VelkAgentManager::VelkModule::FEEDBACK, "feedback"},
                             Kind{VelkAgentManager::VelkModule::BUGS, "bug"},
                             Kind{VelkAgentManager::VelkModule::FEATURE_REQUEST, "feature"}}) {
        const auto offered = std::find_if(offer.kinds().begin(), offer.kinds().end(),
                                          [&](TourOffer::Kind k) { return moduleOf(k) == kind.module; });
        if (offered == offer.kinds().end()) continue;
        auto form = openForm(tour, kind.module);
        if (!form) {
            return {false, std::string("no ") + kind.picture + " form (does the configuration have its settings?)"};
        }
        tour.savePicture(kind.picture);
        if (!closeForm(tour, *form)) {
            return {false, std::string("the ") + kind.picture + " form's close button did not close it"};
        }
        shown += shown.empty() ? kind.picture : std::string(", ") + kind.picture;
    }

    const auto typing = offer.first({TourOffer::Kind::bug, TourOffer::Kind::feedback, TourOffer::Kind::feature});
    if (!typing) return TourStep::Outcome::skip("the server offers no kind of report");
    auto form = openForm(tour, moduleOf(*typing));
    if (!form) {
        return {false, "no " + TourOffer::word(*typing) + " form for typing"};
    }
    // A panel asking for the category covers the fields until it is answered, as the report steps answer it.
    const TourOffer::Filled filled = offer.report(*typing, 0, "");
    if (auto problem = ReportFiller::answerPanel(tour, filled.report ? filled.report->category : "")) {
        closeForm(tour, *form);
        return {false, *problem};
    }
    auto comment = form->commentTextView->textReason.lock();
    if (comment) ReportFiller::reveal(tour, *form, *comment);
    const bool typed = comment && tour.driver.typeText(*comment, "The app closed when I saved a note.");
    tour.driver.advance(1);
    tour.savePicture("keyboard");
    tour.driver.tapDone();
    tour.driver.advance(1);
    if (!closeForm(tour, *form)) {
        return {false, "the form did not close after typing"};
    }
    return {typed, "forms shown: " + shown + (typed ? "; comment typed with the keyboard up" : "; could not type")};
}

const TourStep::Registration kForm{15, "form", showForms};

// The same forms on a 375 x 667 screen; the window goes back to its size afterwards.
const TourStep::Registration kFormSmall{16, "form-small", [](Tour& tour) -> TourStep::Outcome {
    const velk::gfx::Rect frame = tour.window->frame();
    const auto resize = [&](const velk::gfx::Rect& to) {
        velk::ui::Screen::main().setSize(to.size);
        tour.window->setFrame(to);
        tour.driver.runUntilIdle();
    };
    resize({0, 0, 375, 667});
    TourStep::Outcome outcome = showForms(tour);
    resize(frame);
    outcome.text = "at 375 x 667: " + outcome.text;
    return outcome;
}};

}  // namespace
