#pragma once
#include <string>
#include <string_view>

namespace velk {

// Where the thank-you view fetches its two looping animations: fixed documents under one scheme and host,
// built in (the VELK_ANIMATIONS_URL build setting), overridden by the environment variable of that name or by
// the host (tests and the demo point it at the local feedback server). Safe from any thread.
class ThanksAnimations {
public:
    static constexpr std::string_view kSurveyAnimationPath = "/animations/thanks-confetti.json";
    static constexpr std::string_view kLogoAnimationPath = "/animations/thanks-check.json";

    static std::string baseURL();
    static void setBaseURL(std::string baseURL);

    // The documents played inside the survey prompt and in the logo place.
    static std::string surveyAnimationAddress();
    static std::string logoAnimationAddress();
};

}  // namespace velk
