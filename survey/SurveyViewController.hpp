#pragma once
#include <memory>
#include <string>

#include <velk/base/Value.hpp>
#include <velk/survey/SurveyViewModel.hpp>
#include <velk/ui/ActivityIndicatorView.hpp>
#include <velk/ui/Button.hpp>
#include <velk/ui/Label.hpp>
#include <velk/ui/TableView.hpp>
#include <velk/ui/TableViewDataSource.hpp>
#include <velk/ui/TableViewDelegate.hpp>
#include <velk/ui/ViewController.hpp>

namespace velk {

// The survey screen (storyboard "SurveyViewController"): one slider row per question, a back button and a
// submit button. It asks for the questions when its view loads and posts the answers on submit. Its accent (back,
// loader, submit, the sliders' track) is the configuration's primary button colour, like the agent's other screens.
class SurveyViewController : public ui::ViewController, public ui::TableViewDataSource, public ui::TableViewDelegate {
public:
    static constexpr const char* kCellIdentifier = "SurveyQuestionsCell";
    static constexpr const char* kThanksMessage = "Gracias por realizar la encuesta";
    static constexpr double kToastDuration = 2.0;

    SurveyViewController();
    std::string className() const override { return "SurveyViewController"; }

    // The agent's configuration, for the branding; set before the view loads.
    base::Value detailDictionay = base::Value::object();
    std::weak_ptr<ui::Button> backButton;
    std::weak_ptr<ui::TableView> listView;
    std::weak_ptr<ui::View> surveyBottomHolder;
    std::weak_ptr<ui::View> submitHolderView;
    std::weak_ptr<ui::Button> submitButton;
    std::weak_ptr<ui::ActivityIndicatorView> loader;
    // Shown in place of the rows once the questions request has ended without any.
    std::weak_ptr<ui::Label> emptyStateLabel;
    std::shared_ptr<SurveyViewModel> viewModel;

    void viewDidLoad() override;
    void setupTableView();
    // The back button: dismisses the screen at once, whatever is under way.
    void leftButtonTapped();
    // Posts the answers; ignored while a post is under way or while there is no question to answer. Success
    // thanks the user and closes the screen; a failure keeps the screen and the answers and says so.
    void submitTapped();
    bool isSubmitting() const { return submitting_; }

    int numberOfRowsInSection(ui::TableView& tableView, int section) override;
    std::shared_ptr<ui::TableViewCell> cellForRowAt(ui::TableView& tableView, ui::IndexPath indexPath) override;
    double heightForRowAt(ui::TableView& tableView, ui::IndexPath indexPath) override;

private:
    std::shared_ptr<SurveyViewController> self();
    void questionsArrived();
    void answersSaved(bool success);
    void showFailure();
    void applyBranding();
    bool hasQuestions() const;
    // Submit is live only with a question on the screen, so no empty answer list is ever sent.
    void updateSubmit();
    // The configuration's primary button colour, or the interface file's accent when it has none.
    std::optional<gfx::Color> accentColor() const;

    bool submitting_ = false;
};

}  // namespace velk
