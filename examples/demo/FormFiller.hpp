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
        std::vector<std::string> mediaFiles;  // the files stored beside that record

        // One line for the step's outcome: "thank-you; record <folder> stored", or what went wrong.
        std::string describe() const;
    };

    // The form of that kind as the host's `open(module:)` shows it, slid in and laid out; none when none came.
    static std::shared_ptr<velk::FeedbackFormViewController> openForm(Tour& tour,
                                                                       velk::VelkAgentManager::VelkModule module);

    FormFiller(Tour& tour, std::shared_ptr<velk::FeedbackFormViewController> form);

    // Empty when everything went in; otherwise what could not be done.
    std::string fill(const Entries& entries);
    // Taps submit and waits for the server: the thank-you view (closed as the user closes it) or an alert
    // (answered, leaving the form open).
    Sent submit();

private:
    // Swipes the form until the view lies wholly in its visible part; false when it cannot be brought there.
    bool reveal(const velk::ui::View& view);
    bool tapInForm(const velk::ui::View& view);
    bool typeInto(velk::ui::View& input, const std::string& text);
    std::string chooseCategory(const std::string& name);
    // Waits for the thank-you view or an alert in wall time, moving the clock along with it.
    bool waitForReply();

    Tour& tour_;
    std::shared_ptr<velk::FeedbackFormViewController> form_;
};
