#include <velk/ui/HostContent.hpp>

#include <velk/base/RunLoop.hpp>

namespace velk::ui {

void HostContent::setImage(gfx::Image image) {
    std::lock_guard lock(mutex_);
    image_ = std::move(image);
    provider_ = nullptr;
}

void HostContent::setProvider(Provider provider) {
    std::lock_guard lock(mutex_);
    provider_ = std::move(provider);
    image_ = {};
}

void HostContent::draw(gfx::Canvas& canvas, const gfx::Rect& bounds) {
    gfx::Image image;
    Provider provider;
    {
        std::lock_guard lock(mutex_);
        image = image_;
        provider = provider_;
    }
    if (provider && base::RunLoop::main().isMainThread()) {
        // Called without the lock, so the provider may itself hand the window a new provider or picture.
        image = provider();
        std::lock_guard lock(mutex_);
        image_ = image;
    }
    // Images share their pixels: the one copy made is the host's, into the picture it handed over.
    canvas.drawImage(image, bounds, gfx::ContentMode::scaleToFill);
}

}  // namespace velk::ui
