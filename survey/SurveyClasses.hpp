#pragma once

namespace velk {

// Makes the survey's screen, cell and controls known to interface files (part of the agent's registration).
class SurveyClasses {
public:
    static void registerAll();
};

}  // namespace velk
