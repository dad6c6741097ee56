#pragma once
#include <map>
#include <memory>
#include <mutex>
#include <string>

namespace velk::ui {

class VectorAnimation;

// Decoded animation documents by key (their address's absolute text), shared by every animation view.
class AnimationCache {
public:
    static AnimationCache& shared();

    std::shared_ptr<VectorAnimation> animation(const std::string& key) const;
    void setAnimation(std::shared_ptr<VectorAnimation> animation, const std::string& key);
    void clear();

private:
    mutable std::mutex mutex_;
    std::map<std::string, std::shared_ptr<VectorAnimation>> animations_;
};

}  // namespace velk::ui
