#pragma once
#include <memory>
#include <string>

#include <velk/base/Export.hpp>

namespace velk::ui {
class ViewController;
}

namespace velk {

// The survey's public entry.
struct VELK_EXPORT SurveyViewConfiguration {
    // A survey screen for the six texts, ready to present; the questions are asked for when its view loads.
    static std::shared_ptr<ui::ViewController> setup(const std::string& apiKey, const std::string& productID,
                                                     const std::string& email, const std::string& endPoint,
                                                     const std::string& orgID, const std::string& version);
};

}  // namespace velk
