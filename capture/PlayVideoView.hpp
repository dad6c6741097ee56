#pragma once
#include <memory>
#include <string>

#include <velk/base/NotificationCenter.hpp>
#include <velk/ui/View.hpp>

namespace velk::media {
class Player;
class PlayerLayer;
}  // namespace velk::media

namespace velk::ui {
class Button;
class ImageView;
}  // namespace velk::ui

namespace velk {

// The video preview of a screen-recording tile (interface file "PlayVideoView"): the movie drawn in
// `thumImageView` and one control that plays and pauses. At the end the movie rewinds and shows the play image.
class PlayVideoView : public ui::View {
public:
    static constexpr const char* kPlayImage = "play_Icon";
    static constexpr const char* kPauseImage = "pause_Icon";

    PlayVideoView();
    ~PlayVideoView() override;
    std::string className() const override { return "PlayVideoView"; }

    std::weak_ptr<ui::View> bgView;
    std::weak_ptr<ui::ImageView> thumImageView;
    std::weak_ptr<ui::Button> playButton;
    std::shared_ptr<media::Player> player;
    std::shared_ptr<media::PlayerLayer> playerLayer;
    // File-system path of the video.
    std::string audioUrlString;
    // True while the view considers the video playing, so that the next tap pauses it.
    bool canPauseVideo = false;

    // Builds the player for `audioUrlString`; nothing plays yet.
    void updateVideoView();
    void didTapPlayAction();
    void videoDidFinish();
    void layoutSubviews() override;

private:
    std::shared_ptr<base::NotificationCenter::Token> endObserver_;
};

}  // namespace velk
