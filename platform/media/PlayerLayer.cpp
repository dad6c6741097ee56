#include <velk/media/PlayerLayer.hpp>

#include <cstddef>
#include <cstring>

#include <velk/gfx/Canvas.hpp>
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
    if (!player_ || !player_->currentItem()) return {};
    const auto& item = *player_->currentItem();
    if (item.status() != PlayerItem::Status::readyToPlay || item.width() == 0) return {};
    const std::string& path = item.url().path();
    if (!reader_ || readerPath_ != path) {
        internal::MediaBackend* backend = internal::mediaBackend(nullptr);
        reader_ = backend ? backend->openFrames(path, nullptr) : nullptr;
        readerPath_ = path;
        shown_ = {};
        shownSerial_ = 0;
    }
    const internal::Picture* picture = reader_ ? reader_->frameAt(player_->currentTime().seconds()) : nullptr;
    if (!picture) return {};
    if (picture->serial != shownSerial_ || shown_.isEmpty()) {
        shown_ = gfx::Image(picture->width, picture->height);
        std::uint8_t* rows = shown_.mutableBytes();
        for (int y = 0; y < picture->height; ++y) {
            std::memcpy(rows + static_cast<std::ptrdiff_t>(y) * shown_.stride(),
                        picture->pixels.data() + static_cast<std::ptrdiff_t>(y) * picture->bytesPerRow,
                        static_cast<std::size_t>(picture->width) * 4);
        }
        shownSerial_ = picture->serial;
    }
    return shown_;
}

void PlayerLayer::draw(gfx::Canvas& canvas, const gfx::Rect& bounds) const {
    const gfx::Image frame = currentFrame();
    if (frame.isEmpty()) return;
    gfx::ContentMode mode = gfx::ContentMode::scaleAspectFit;
    if (videoGravity == VideoGravity::resizeAspectFill) mode = gfx::ContentMode::scaleAspectFill;
    if (videoGravity == VideoGravity::resize) mode = gfx::ContentMode::scaleToFill;
    canvas.drawImage(frame, bounds, mode);
}

}  // namespace velk::media
