/*
 * Keeps one process-wide animation base address, seeded once from the environment variable or else
 * the build setting, with trailing slashes stripped, and builds document addresses from it under a
 * mutex. The shipped lookup reads a bundled JSON file, decodes it, and stores it in the shared
 * player cache under its file URL, so later calls reuse the decoded animation.
 */
#include <velk/screens/ThanksAnimations.hpp>

#include <cstdlib>
#include <mutex>
#include <utility>

#include <velk/base/FileManager.hpp>
#include <velk/base/URL.hpp>
#include <velk/gfx/Bundle.hpp>
#include <velk/ui/AnimationCache.hpp>
#include <velk/ui/VectorAnimation.hpp>

#ifndef VELK_ANIMATIONS_URL
#define VELK_ANIMATIONS_URL ""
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
    // Built once on first use and never freed. An unset or empty environment variable falls back
    // to the build setting.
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

std::string ThanksAnimations::address(std::string_view name) {
    std::string base = baseURL();
    if (base.empty()) {
        return {};
    }
    return base + "/animations/" + std::string(name) + ".json";
}

std::shared_ptr<ui::VectorAnimation> ThanksAnimations::shipped(std::string_view name) {
    const auto path = gfx::Bundle::framework().pathForResource(std::string(name), "json", "animations");
    if (!path) {
        return nullptr;
    }
    // Kept in the player's cache under the file's address, like a fetched document.
    const std::string key = base::URL::fileURL(*path).absoluteString();
    auto& cache = ui::AnimationCache::shared();
    if (auto cached = cache.animation(key)) {
        return cached;
    }
    const auto json = base::FileManager::defaultManager().contents(*path);
    auto animation = json ? ui::VectorAnimation::fromJSON(*json) : nullptr;
    if (animation) {
        cache.setAnimation(animation, key);
    }
    return animation;
}

}  // namespace velk
