/*
 * Draws its player's current picture, taken from a frame prefetcher that is opened lazily for the
 * item's file path and reused until that path changes.
 */
#include <velk/media/PlayerLayer.hpp>

#include <velk/gfx/Canvas.hpp>
#include <velk/media/internal/FramePrefetch.hpp>
#include <velk/media/internal/MediaBackend.hpp>

namespace velk::media {

std::shared_ptr<PlayerLayer> PlayerLayer::create(std::shared_ptr<Player> player) {
    auto layer = std::make_shared<PlayerLayer>();
    layer->setPlayer(std::move(player));
    return layer;
}

PlayerLayer::PlayerLayer() = default;
PlayerLayer::~PlayerLayer() = default;

void PlayerLayer::setPlayer(std::shared_ptr<Player> player) {
    player_ = std::move(player);
}

gfx::Image PlayerLayer::currentFrame() const {
    // Empty without a player or item, for an item not ready, and for sound alone (width 0).
    if (!player_ || !player_->currentItem()) return {};
    const auto& item = *player_->currentItem();
    if (item.status() != PlayerItem::Status::readyToPlay || item.width() == 0) return {};
    const std::string& path = item.url().path();
    // The prefetcher is keyed by path. The path is recorded even when opening fails, so a file
    // that cannot be opened is not retried on every draw; it just yields empty pictures.
    if (picturesPath_ != path) {
        internal::MediaBackend* backend = internal::mediaBackend(nullptr);
        auto source = backend ? backend->openFrames(path, nullptr) : nullptr;
        pictures_ = source ? std::make_unique<internal::FramePrefetch>(std::move(source)) : nullptr;
        picturesPath_ = path;
    }
    // The picture is looked up by the player's current time in seconds.
    return pictures_ ? pictures_->pictureAt(player_->currentTime().seconds()) : gfx::Image();
}

void PlayerLayer::draw(gfx::Canvas& canvas, const gfx::Rect& bounds) const {
    const gfx::Image frame = currentFrame();
    // No picture draws nothing, leaving whatever lies beneath visible.
    if (frame.isEmpty()) return;
    // Aspect-fit letterboxes by default; aspect-fill fills the bounds keeping the aspect; resize
    // stretches to the bounds.
    gfx::ContentMode mode = gfx::ContentMode::scaleAspectFit;
    if (videoGravity == VideoGravity::resizeAspectFill) mode = gfx::ContentMode::scaleAspectFill;
    if (videoGravity == VideoGravity::resize) mode = gfx::ContentMode::scaleToFill;
    canvas.drawImage(frame, bounds, mode);
}

}  // namespace velk::media
