/*
 * Runs the survey screen. On load it applies branding colours, makes itself the table's data
 * source and delegate, and asks the view model for questions. When they arrive, it reloads the
 * rows, shows or hides the empty label and enables submit. Each row's cell writes slider changes
 * into the model's question list through its callback, and submit posts those answers. submitting_
 * blocks a second post until one fails. Asynchronous callbacks capture a strong pointer, so the
 * screen outlives them.
 */
#include <velk/survey/SurveyViewController.hpp>

#include <velk/agent/AppManager.hpp>
#include <velk/agent/ColorHex.hpp>
#include <velk/agent/ConfigurationDocument.hpp>
#include <velk/agent/ViewHelpers.hpp>
#include <velk/survey/SurveyQuestionsCell.hpp>
#include <velk/ui/AlertController.hpp>

namespace velk {
namespace {

constexpr const char* kFailureKey = "velk_api_exception_error";
// For a host that opens the survey before the server's text table has arrived.
constexpr const char* kFailureFallback = "Your answers could not be sent. Please try again.";
// The slider's track beyond the thumb: the accent, faint over the white row.
constexpr double kTrackRemainderAlpha = 0.2;
// Submit while there is nothing to answer.
constexpr double kOffAlpha = 0.4;

}  // namespace

SurveyViewController::SurveyViewController() {
    declareOutlet("backButton", backButton);
    declareOutlet("listView", listView);
    declareOutlet("surveyBottomHolder", surveyBottomHolder);
    declareOutlet("submitHolderView", submitHolderView);
    declareOutlet("submitButton", submitButton);
    declareOutlet("loader", loader);
    declareOutlet("emptyStateLabel", emptyStateLabel);
    registerAction("leftButtonTapped", [this](const std::shared_ptr<base::Object>&) { leftButtonTapped(); });
    registerAction("submitTapped", [this](const std::shared_ptr<base::Object>&) { submitTapped(); });
}

// shared_from_this needs the screen to be owned by a shared_ptr, as setup's instantiation gives.
std::shared_ptr<SurveyViewController> SurveyViewController::self() {
    return std::static_pointer_cast<SurveyViewController>(shared_from_this());
}

void SurveyViewController::viewDidLoad() {
    ui::ViewController::viewDidLoad();
    view()->setBackgroundColor(gfx::Color::whiteColor());
    applyBranding();
    setupTableView();
    // The pill shape uses the holder's height at load time.
    if (auto holder = submitHolderView.lock()) holder->layer().cornerRadius = holder->frame().height() / 2;
    if (auto empty = emptyStateLabel.lock()) empty->setHidden(true);
    // Until questions arrive, submit is disabled and dimmed to 0.4.
    updateSubmit();
    if (auto spinner = loader.lock()) spinner->startAnimating();
    if (viewModel) {
        // The view model runs this on the main run loop, whether the request succeeded or not.
        viewModel->getQuestions([screen = self()] { screen->questionsArrived(); });
    }
}

std::optional<gfx::Color> SurveyViewController::accentColor() const {
    const std::string hex =
        ConfigurationDocument(detailDictionay).brandingText(ConfigurationDocument::kBrandingPrimaryButtonBg);
    // With no branding value, the callers keep the interface file's colours, and colorFromHex only
    // sees non-empty text.
    if (hex.empty()) return std::nullopt;
    return colorFromHex(hex);
}

void SurveyViewController::applyBranding() {
    const ConfigurationDocument document(detailDictionay);
    if (const std::optional<gfx::Color> accent = accentColor()) {
        if (auto back = backButton.lock()) back->setTitleColor(*accent);
        if (auto spinner = loader.lock()) spinner->setColor(*accent);
        if (auto holder = submitHolderView.lock()) holder->setBackgroundColor(*accent);
    }
    const std::string text = document.brandingText(ConfigurationDocument::kBrandingPrimaryButtonTextColor);
    // The title colour is applied on its own, whether or not an accent exists.
    if (auto submit = submitButton.lock(); submit && !text.empty()) submit->setTitleColor(colorFromHex(text));
}

void SurveyViewController::setupTableView() {
    auto table = listView.lock();
    if (!table) return;
    table->setDataSource(self());
    table->setDelegate(self());
    // The nib shares the cell identifier's name.
    table->registerNib(kCellIdentifier, kCellIdentifier);
}

void SurveyViewController::questionsArrived() {
    if (auto spinner = loader.lock()) spinner->stopAnimating();
    auto table = listView.lock();
    if (table) table->reloadData();
    // A failed request leaves no questions, so the empty label shows.
    if (auto empty = emptyStateLabel.lock()) empty->setHidden(hasQuestions());
    updateSubmit();
}

bool SurveyViewController::hasQuestions() const {
    return viewModel && viewModel->datasource && !viewModel->datasource->questionList.empty();
}

void SurveyViewController::updateSubmit() {
    const bool live = hasQuestions();
    if (auto submit = submitButton.lock()) submit->setEnabled(live);
    if (auto holder = submitHolderView.lock()) holder->setAlpha(live ? 1 : kOffAlpha);
}

void SurveyViewController::leftButtonTapped() { dismiss(true); }

void SurveyViewController::submitTapped() {
    // After success the flag stays set, since the screen then closes.
    if (submitting_ || !hasQuestions()) return;
    if (auto spinner = loader.lock()) spinner->startAnimating();
    if (!viewModel) return;
    submitting_ = true;
    viewModel->saveAnswers([screen = self()](bool success) { screen->answersSaved(success); });
}

void SurveyViewController::answersSaved(bool success) {
    if (!success) {
        // Cleared on failure so the user can retry; the answers stay in the datasource.
        submitting_ = false;
        if (auto spinner = loader.lock()) spinner->stopAnimating();
        showFailure();
        return;
    }
    // The screen closes only after the thanks toast has finished.
    showToast(*this, kThanksMessage, kToastDuration, [screen = self()] {
        if (auto spinner = screen->loader.lock()) spinner->stopAnimating();
        screen->dismiss(true);
    });
}

void SurveyViewController::showFailure() {
    AppManager& app = AppManager::shared();
    std::string message = ConfigurationDocument::localizedText(app.localization, kFailureKey);
    // An empty localized text falls back to the built-in message.
    if (message.empty()) message = kFailureFallback;
    present(app.okAlert(message), true);
}

int SurveyViewController::numberOfRowsInSection(ui::TableView&, int) {
    return viewModel && viewModel->datasource ? static_cast<int>(viewModel->datasource->questionList.size()) : 0;
}

std::shared_ptr<ui::TableViewCell> SurveyViewController::cellForRowAt(ui::TableView& tableView,
                                                                      ui::IndexPath indexPath) {
    auto cell = std::static_pointer_cast<SurveyQuestionsCell>(tableView.dequeueReusableCell(kCellIdentifier, indexPath));
    // numberOfRowsInSection reports rows only when the model and datasource exist; at() throws
    // rather than reading past the list.
    const QuestionList& question = viewModel->datasource->questionList.at(static_cast<std::size_t>(indexPath.row));
    if (auto title = cell->questionTitleLabel.lock()) title->setText(question.question.value_or(std::string()));
    cell->fitTitle(tableView.bounds().width());
    // A reused cell is reset to this row's answer, or to the minimum, so no earlier row's value
    // lingers.
    cell->showAnswer(question.answer);
    if (const std::optional<gfx::Color> accent = accentColor(); accent && cell->slider.lock()) {
        auto slider = cell->slider.lock();
        slider->setMinimumTrackTintColor(*accent);
        // The part left of the thumb gets the full accent; the part beyond gets the accent at 0.2
        // alpha.
        slider->setMaximumTrackTintColor(accent->withAlpha(kTrackRemainderAlpha));
    }
    // Weak: the screen holds its table, which holds the cell.
    std::weak_ptr<SurveyViewController> weakScreen = self();
    // The row is captured by value; the size check below skips rows missing after a reload shrinks
    // the list.
    const auto row = static_cast<std::size_t>(indexPath.row);
    cell->sliderChangeCB = [weakScreen, row](std::int64_t value) {
        auto screen = weakScreen.lock();
        if (!screen || !screen->viewModel || !screen->viewModel->datasource) return;
        auto& questions = screen->viewModel->datasource->questionList;
        if (row < questions.size()) questions[row].answer = value;
    };
    return cell;
}

// The height comes from the cell's content, with fitTitle having set the wrap width.
double SurveyViewController::heightForRowAt(ui::TableView&, ui::IndexPath) { return ui::TableView::kAutomaticDimension; }

}  // namespace velk
