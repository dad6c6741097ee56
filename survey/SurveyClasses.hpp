#pragma once

namespace velk {

// Makes the survey's screen, cell and controls known to interface files, once per process.
class SurveyClasses {
public:
    static void registerAll();
};

}  // namespace velk
