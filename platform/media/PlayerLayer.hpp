#pragma once
#include <memory>
#include <string>

#include <velk/gfx/Image.hpp>
#include <velk/media/Player.hpp>
#include <velk/ui/Layer.hpp>

namespace velk::media {

namespace internal {
class FramePrefetch;
}

// A layer that shows its player's movie at the player's current time, placed by its gravity inside
// the layer's frame (letterboxed by default). Pictures are decoded ahead on a thread of the layer's own.
// Main thread only, as drawing is.
class PlayerLayer : public ui::Layer {
public:
    enum class VideoGravity { resizeAspect, resizeAspectFill, resize };

    static std::shared_ptr<PlayerLayer> create(std::shared_ptr<Player> player = nullptr);
    PlayerLayer();
    ~PlayerLayer() override;

    void setPlayer(std::shared_ptr<Player> player);
    const std::shared_ptr<Player>& player() const { return player_; }
    VideoGravity videoGravity = VideoGravity::resizeAspect;

    // The picture at the player's current time; empty without a player or a picture to show.
    gfx::Image currentFrame() const;
    void draw(gfx::Canvas& canvas, const gfx::Rect& bounds) const override;

private:
    std::shared_ptr<Player> player_;
    mutable std::unique_ptr<internal::FramePrefetch> pictures_;
    mutable std::string picturesPath_;
};

}  // namespace velk::media
