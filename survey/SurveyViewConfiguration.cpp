/*
 * Builds the survey screen from the storyboard of the same name and gives it a view model holding
 * the six texts. When an agent manager exists, it also copies that manager's configuration for
 * branding. The view is not loaded here; loading it starts the questions request.
 */
#include <velk/survey/SurveyViewConfiguration.hpp>

#include <velk/agent/AppManager.hpp>
#include <velk/agent/VelkAgentManager.hpp>
#include <velk/survey/SurveyViewController.hpp>
#include <velk/ui/InterfaceFileError.hpp>
#include <velk/ui/Storyboard.hpp>

namespace velk {
namespace {
constexpr const char* kName = "SurveyViewController";
}  // namespace

std::shared_ptr<ui::ViewController> SurveyViewConfiguration::setup(const std::string& apiKey,
                                                                   const std::string& productID,
                                                                   const std::string& email,
                                                                   const std::string& endPoint,
                                                                   const std::string& orgID,
                                                                   const std::string& version) {
    auto screen = std::dynamic_pointer_cast<SurveyViewController>(
        ui::Storyboard::named(kName)->instantiateViewController(kName));
    // A scene of another class fails the cast and gives null. Rather than returning null, this
    // throws an interface-file error naming the file.
    if (!screen) throw ui::InterfaceFileError(std::string(kName) + ".json", "the scene is no SurveyViewController");
    // Set before the view loads, because viewDidLoad asks for questions only when a model is
    // present.
    screen->viewModel = std::make_shared<SurveyViewModel>(apiKey, productID, email, endPoint, orgID, version);
    // The agent's branding; a manager that presents the survey gives its own.
    if (const auto& agent = AppManager::shared().velkAgentManager) screen->detailDictionay = agent->detailDictionay;
    return screen;
}

}  // namespace velk
