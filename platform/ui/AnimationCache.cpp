/*
 * Keeps one process-wide map from key to decoded animation behind a single mutex, so lookups,
 * stores and clearing can be called from any thread. Storing under an existing key replaces that
 * entry, and a missing key reads as null.
 */
#include <velk/ui/AnimationCache.hpp>

namespace velk::ui {

AnimationCache& AnimationCache::shared() {
    // A function-local static, initialised once even when first reached from several threads at
    // the same time.
    static AnimationCache cache;
    return cache;
}

std::shared_ptr<VectorAnimation> AnimationCache::animation(const std::string& key) const {
    std::lock_guard lock(mutex_);
    auto it = animations_.find(key);
    return it == animations_.end() ? nullptr : it->second;
}

void AnimationCache::setAnimation(std::shared_ptr<VectorAnimation> animation, const std::string& key) {
    std::lock_guard lock(mutex_);
    animations_[key] = std::move(animation);
}

void AnimationCache::clear() {
    std::lock_guard lock(mutex_);
    animations_.clear();
}

}  // namespace velk::ui
