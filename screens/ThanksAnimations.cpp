#include <velk/screens/ThanksAnimations.hpp>

#include <cstdlib>
#include <mutex>
#include <utility>

#ifndef VELK_ANIMATIONS_URL
#define VELK_ANIMATIONS_URL "https://assets.velkagent.example"
#endif

namespace velk {
namespace {

struct State {
    std::mutex mutex;
    std::string baseURL;
};

std::string withoutTrailingSlashes(std::string address) {
    while (!address.empty() && address.back() == '/') {
        address.pop_back();
    }
    return address;
}

State& state() {
    static State* const made = [] {
        auto* fresh = new State();
        const char* fromEnvironment = std::getenv("VELK_ANIMATIONS_URL");
        fresh->baseURL =
            withoutTrailingSlashes(fromEnvironment && *fromEnvironment ? fromEnvironment : VELK_ANIMATIONS_URL);
        return fresh;
    }();
    return *made;
}

}  // namespace

std::string ThanksAnimations::baseURL() {
    std::lock_guard lock(state().mutex);
    return state().baseURL;
}

void ThanksAnimations::setBaseURL(std::string baseURL) {
    std::string cleaned = withoutTrailingSlashes(std::move(baseURL));
    std::lock_guard lock(state().mutex);
    state().baseURL = std::move(cleaned);
}

std::string ThanksAnimations::surveyAnimationAddress() { return baseURL() + std::string(kSurveyAnimationPath); }

std::string ThanksAnimations::logoAnimationAddress() { return baseURL() + std::string(kLogoAnimationPath); }

}  // namespace velk
