#pragma once
#include <memory>
#include <string>
#include <vector>

#include <velk/agent/VelkAgent.hpp>

#include "Tour.hpp"

namespace velk {
class FeedbackFormViewController;
}

// Fills the report form and sends it as a user does, through the driver: taps on the stars, typing into the
// fields, the category chosen in its pop-up list, the form scrolled by swipes to bring a field into sight.
class FormFiller {
public:
    // What the user enters; an empty text (or no stars) leaves that field as it is.
    struct Entries {
        int stars = 0;
        std::string email;
        std::string category;  // the name of a row of the category list
        std::string comment;
    };

    // What came of tapping submit.
    struct Sent {
        bool thanked = false;               // the thank-you view came, and went
        std::string alert;                  // otherwise the alert's message, when one came
        std::string failure;                // or why the form could not be sent at all
        std::string recordFolder;           // the local server's new record folder; empty when none
        velk::base::Value record = velk::base::Value::object();  // that record as stored
        std::vector<std::string> mediaFiles;  // the files stored beside it

        // The stored file that the record's "feedbackMedia" names under the kind ("image", "audio", "video");
        // empty when it names none or it was not stored.
        std::string mediaFile(const std::string& kind) const;
        // One line for the step's outcome: "thank-you; record <folder> stored", or what went wrong.
        std::string describe() const;
    };

    // The form the user opens from the chooser: the floating button, then the card with that identifier
    // ("velk.chooser.feedback"), the form slid in; none when no form came (nothing is left open then).
    static std::shared_ptr<velk::FeedbackFormViewController> openFromChooser(Tour& tour, const std::string& card);

    FormFiller(Tour& tour, std::shared_ptr<velk::FeedbackFormViewController> form);

    // Taps a view of the form (an attachment action, say), swiped into sight first.
    bool tap(const velk::ui::View& view);
    // Empty when everything went in; otherwise what could not be done.
    std::string fill(const Entries& entries);
    // Taps submit and waits for the server: the thank-you view (closed as the user closes it) or an alert
    // (answered, leaving the form open).
    Sent submit();
    // Closes what is still open with its close control, the form (a step that stopped half-way) and the
    // chooser, so the host's screen is left as it was; false when it is not (the button hidden, a view left).
    bool close();

private:
    // Swipes the form until a view of its scrolling part lies wholly in sight; false when it cannot be brought
    // there.
    bool reveal(const velk::ui::View& view);
    bool typeInto(velk::ui::View& input, const std::string& text);
    std::string chooseCategory(const std::string& name);
    // Waits for the thank-you view or an alert in wall time, moving the clock along with it.
    bool waitForReply();

    Tour& tour_;
    std::shared_ptr<velk::FeedbackFormViewController> form_;
};
