#pragma once
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Tour.hpp"

namespace velk {
class FeedbackFormViewController;
class FeedbackView;
}  // namespace velk

// A person sending one report through the driver: the floating button, the kind's card in the chooser, then
// taps and typing into the form's fields, and submit. It reads what came back (the thank-you view or an alert)
// and what the form still shows after a failure.
class ReportFiller {
public:
    struct Report {
        std::string kind;            // "feedback", "bug", "feature": for the outcome's words
        std::string card;            // the chooser card's accessibility identifier
        int stars = 0;               // the star tapped where the form shows stars
        std::string email;
        std::string category;
        std::vector<std::string> subCategories;  // the chips tapped
        std::string comment;
    };
    enum class Ending { thanks, alert, none };

    ReportFiller(Tour& tour, Report report);
    ~ReportFiller();

    // Opens the kind's form: through the chooser, or straight from the floating button when the server offers
    // that kind alone. What went wrong, or none.
    std::optional<std::string> open();
    // The two halves of open() where the server offers several kinds: the floating button's chooser, then the
    // kind's card.
    std::optional<std::string> openChooser();
    std::optional<std::string> openKind();
    // Fills every field the kind shows; what could not be done, or none.
    std::optional<std::string> fill();
    // Swipes the form back to its top, where the user checks what they entered.
    void showTop();
    // Why the form's attachment action cannot take a new attachment: the server turns it off, or the form came
    // with a picture attached. None when it can.
    std::optional<std::string> unavailable(const velk::ui::View& action) const;
    // Taps a view of the form (an attachment action), swiped into sight first; true when the tap reached it.
    bool tap(const velk::ui::View& view);
    // Taps submit and waits for the thank-you view or an alert.
    Ending submit();
    // fill(), submit(), then the thank-you view left and everything closed: "thank-you; record <folder> stored",
    // or what went wrong (an alert answered); `ok` says whether it went as the user expects, the host's screen
    // back included.
    std::string fillAndSend(bool* ok);

    // The alert's message, then OK tapped.
    std::string answerAlert();
    // The parts of the input the form no longer shows (empty when it kept everything), and the kept parts' names.
    std::vector<std::string> lostInput() const;
    std::string keptInputWords() const;

    // Lets the thank-you view's animations arrive and play far enough to be drawn.
    void settleThanks();
    // Past the thank-you view's first two seconds, when its survey prompt and skip take taps.
    void waitForThanksActions();
    bool thanksShown() const;
    // Skips the thank-you view if it did not close by itself; true when it is gone.
    bool leaveThanks();
    // Closes whatever of the form and the chooser is still open, as the user does with their close buttons,
    // bringing back first what a capture hid.
    void closeAll();
    // The host's screen as the tour's steps leave it: the floating button showing, no chooser or form.
    bool hostScreenShown() const;

    // The record the server stored for this report, checked against what was typed: "record <folder> stored",
    // or what is wrong with it. None without a local server, where the thank-you view the user saw decides.
    std::optional<std::string> storedRecord(bool* matches) const;
    // The file stored with that record which its "feedbackMedia" names under the kind ("image", "audio",
    // "video"); empty when there is none.
    std::string storedMedia(const std::string& kind) const;

    const std::shared_ptr<velk::FeedbackFormViewController>& form() const { return form_; }

    // Swipes a form's fields until the view stands between its header and its submit button, as a user
    // scrolls to a field before tapping it.
    static void reveal(Tour& tour, const velk::FeedbackFormViewController& form, const velk::ui::View& view);
    // Where a form asks for the category first, on a panel over its fields: the category's row, then Next. What
    // went wrong, or none; `answered` says whether a panel was there.
    static std::optional<std::string> answerPanel(Tour& tour, const std::string& category, bool* answered = nullptr);

private:
    // Taps the floating button: the chooser, or the form of the one kind offered.
    std::optional<std::string> tapButton();
    void waitForFormLogo();
    // The report's category on the form's panel, where it has one.
    std::optional<std::string> chooseInPanel();
    bool shown(const velk::ui::View& view) const;
    void reveal(const velk::ui::View& view) { reveal(tour_, *form_, view); }
    bool tapStar();
    bool typeEmail();
    bool chooseCategory();
    bool tapSubCategories();
    bool typeComment();
    std::vector<std::string> selectedSubCategories() const;

    Tour& tour_;
    Report report_;
    std::size_t recordsBefore_ = 0;
    std::shared_ptr<velk::FeedbackView> chooser_;
    std::shared_ptr<velk::FeedbackFormViewController> form_;
    bool starsShown_ = false;
    bool emailTyped_ = false;
    bool categoryChosen_ = false;
    std::optional<std::string> screenshot_;
    double thanksSeenAt_ = 0;
};
