/*
 * Wraps one rlottie document behind a private Impl that owns it and frees it through the loaded
 * library. fromJSON parses and validates text, and loadedFrom puts the cache and a network fetch
 * in front of it. render serializes drawing with Impl's mutex, while the size and frame accessors
 * query the document directly.
 */
#include <velk/ui/VectorAnimation.hpp>

#include <algorithm>
#include <cmath>
#include <mutex>

#include <velk/base/RunLoop.hpp>
#include <velk/net/URLSession.hpp>
#include <velk/ui/detail/RlottieLibrary.hpp>

namespace velk::ui {

struct VectorAnimation::Impl {
    Impl(const detail::RlottieLibrary& library, Lottie_Animation* document) : rlottie(library), animation(document) {}
    // The document is freed here, so any path that built an Impl needs no other cleanup.
    ~Impl() { rlottie.destroy(animation); }
    Impl(const Impl&) = delete;
    Impl& operator=(const Impl&) = delete;

    // A reference: the library object has to outlive every animation made from it.
    const detail::RlottieLibrary& rlottie;
    Lottie_Animation* animation;
    // rlottie keeps per-document render state.
    mutable std::mutex mutex;
};

VectorAnimation::VectorAnimation(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}

VectorAnimation::~VectorAnimation() = default;

std::shared_ptr<VectorAnimation> VectorAnimation::fromJSON(const std::string& json) {
    const detail::RlottieLibrary* rlottie = detail::RlottieLibrary::shared();
    if (!rlottie) return nullptr;
    // No key: rlottie keeps nothing, our own cache decides what is kept.
    Lottie_Animation* animation = rlottie->fromData(json.c_str(), "", "");
    if (!animation) return nullptr;
    // Made before the frame check so that rejecting an empty document still frees it when impl
    // goes out of scope.
    auto impl = std::make_unique<Impl>(*rlottie, animation);
    if (rlottie->getTotalFrame(animation) == 0) return nullptr;
    return std::shared_ptr<VectorAnimation>(new VectorAnimation(std::move(impl)));
}

void VectorAnimation::loadedFrom(const base::URL& url, Completion completion, AnimationCache& cache) {
    std::string key = url.absoluteString();
    // A cache hit calls completion synchronously, before loadedFrom returns.
    if (auto cached = cache.animation(key)) {
        completion(std::move(cached));
        return;
    }
    auto task = net::URLSession::shared().dataTask(
        net::URLRequest(key), [key, completion = std::move(completion), &cache](std::optional<base::Data> data,
                                                                              std::optional<net::HTTPURLResponse> response,
                                                                              std::optional<base::Error> error) {
            std::shared_ptr<VectorAnimation> animation;
            // Any failure leaves animation null; failures are not cached, so a later call fetches
            // again.
            if (!error && data && response && response->isSuccess()) animation = fromJSON(*data);
            if (animation) cache.setAnimation(animation, key);
            // On this path the completion runs on the main run loop, with the document or null.
            base::RunLoop::main().async([completion, animation] { completion(animation); });
        });
    task->resume();
}

gfx::Size VectorAnimation::size() const {
    std::size_t width = 0, height = 0;
    impl_->rlottie.getSize(impl_->animation, &width, &height);
    return {static_cast<double>(width), static_cast<double>(height)};
}

double VectorAnimation::frameRate() const { return impl_->rlottie.getFrameRate(impl_->animation); }

double VectorAnimation::totalFrames() const {
    return static_cast<double>(impl_->rlottie.getTotalFrame(impl_->animation));
}

double VectorAnimation::duration() const {
    // Every frame shown for its whole frame time (rlottie's own figure stops at the last frame's start).
    return totalFrames() / frameRate();
}

gfx::Image VectorAnimation::render(double frame, int pixelWidth, int pixelHeight, double scale) const {
    // Dimensions below 1 are raised to 1, so the bitmap is never empty.
    gfx::Image image(std::max(1, pixelWidth), std::max(1, pixelHeight), scale);
    auto last = static_cast<std::size_t>(std::max(0.0, totalFrames() - 1));
    // The frame is floored and clamped to [0, totalFrames - 1]: with 60 frames, 2.7 draws frame 2,
    // -1 draws frame 0 and 100 draws frame 59.
    auto index = std::min(last, static_cast<std::size_t>(std::max(0.0, std::floor(frame))));
    // Both sides speak premultiplied 32-bit ARGB in native order.
    std::lock_guard lock(impl_->mutex);
    impl_->rlottie.render(impl_->animation, index, reinterpret_cast<std::uint32_t*>(image.mutableBytes()),
                          static_cast<std::size_t>(image.pixelWidth()), static_cast<std::size_t>(image.pixelHeight()),
                          static_cast<std::size_t>(image.stride()));
    return image;
}

}  // namespace velk::ui
