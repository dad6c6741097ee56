#pragma once
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include <velk/base/URL.hpp>
#include <velk/gfx/Geometry.hpp>
#include <velk/gfx/Image.hpp>
#include <velk/ui/AnimationCache.hpp>

namespace velk::ui {

// A decoded vector-animation document (the JSON format of After Effects exports), ready to draw any frame.
class VectorAnimation {
public:
    using Completion = std::function<void(std::shared_ptr<VectorAnimation>)>;

    // None when the text is no animation document, or the player's library cannot be loaded (the console says why).
    static std::shared_ptr<VectorAnimation> fromJSON(const std::string& json);
    // Through the cache, keyed by the address's absolute text: a cached document is handed over at once,
    // inside this call; otherwise it is fetched with the shared URL session and handed over later on the
    // main queue, or none when the transfer fails, the server answers with an error or the body is no animation.
    static void loadedFrom(const base::URL& url, Completion completion, AnimationCache& cache = AnimationCache::shared());

    ~VectorAnimation();

    // In points, as the document declares it.
    gfx::Size size() const;
    double frameRate() const;
    double totalFrames() const;
    double duration() const;
    // The frame drawn into a bitmap of that many pixels, the document stretched to it.
    gfx::Image render(double frame, int pixelWidth, int pixelHeight, double scale) const;

private:
    struct Impl;
    explicit VectorAnimation(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl_;
};

}  // namespace velk::ui
