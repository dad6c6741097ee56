#include <velk/media/PlayerLayer.hpp>

#include <velk/gfx/Canvas.hpp>
#include <velk/media/internal/FrameReader.hpp>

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
        reader_ = internal::FrameReader::open(path, nullptr);
        readerPath_ = path;
    }
    return reader_ ? reader_->frameAt(player_->currentTime().seconds()) : gfx::Image();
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
