#pragma once
#include <memory>
#include <string>
#include <string_view>

#include <velk/base/Export.hpp>

namespace velk {

namespace ui {
class VectorAnimation;
}

// Where the thank-you view finds its two looping animations: fixed documents under one scheme and host (the
// VELK_ANIMATIONS_URL build setting, overridden by the environment variable of that name or by the host), else the
// copies shipped in the agent's resources (resources/animations). Safe from any thread.
class VELK_EXPORT ThanksAnimations {
public:
    // Played inside the survey prompt and in the logo place.
    static constexpr std::string_view kSurveyAnimationName = "thanks-confetti";
    static constexpr std::string_view kLogoAnimationName = "thanks-check";

    static std::string baseURL();
    // An empty address plays the shipped copies without asking any server.
    static void setBaseURL(std::string baseURL);

    // <base>/animations/<name>.json; empty without a base.
    static std::string address(std::string_view name);
    // The shipped copy, decoded; none when the resources lack it or the player cannot run.
    static std::shared_ptr<ui::VectorAnimation> shipped(std::string_view name);
};

}  // namespace velk
