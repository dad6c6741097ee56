#include <velk/survey/SurveyViewConfiguration.hpp>

#include <velk/ui/ViewController.hpp>

namespace velk {

// A plain screen until the survey's own screen is built; it carries no state of the survey yet.
std::shared_ptr<ui::ViewController> SurveyViewConfiguration::setup(const std::string& /*apiKey*/,
                                                                   const std::string& /*productID*/,
                                                                   const std::string& /*email*/,
                                                                   const std::string& /*endPoint*/,
                                                                   const std::string& /*orgID*/,
                                                                   const std::string& /*version*/) {
    return std::make_shared<ui::ViewController>();
}

}  // namespace velk
