/*
 * Plays a video file inside the thumbnail area through a player layer. updateVideoView builds the
 * player and layer and observes the item's end. didTapPlayAction toggles play and pause and swaps
 * the button image. videoDidFinish rewinds. layoutSubviews resizes the layer once layout has
 * settled.
 */
#include <velk/capture/PlayVideoView.hpp>

#include <velk/base/Console.hpp>
#include <velk/base/RunLoop.hpp>
#include <velk/capture/CaptureImages.hpp>
#include <velk/media/Player.hpp>
#include <velk/media/PlayerLayer.hpp>
#include <velk/ui/Button.hpp>
#include <velk/ui/ImageView.hpp>

namespace velk {

PlayVideoView::PlayVideoView() {
    declareOutlet("bgView", bgView);
    declareOutlet("thumImageView", thumImageView);
    declareOutlet("playButton", playButton);
    registerAction("didTapPlayAction:", [this](const std::shared_ptr<base::Object>&) { didTapPlayAction(); });
    registerAction("videoDidFinish", [this](const std::shared_ptr<base::Object>&) { videoDidFinish(); });
}

PlayVideoView::~PlayVideoView() = default;

void PlayVideoView::updateVideoView() {
    base::console().print("PlayVideoView");
    // The file path is read from audioUrlString.
    player = media::Player::withURL(base::URL::fileURL(audioUrlString));
    playerLayer = media::PlayerLayer::create(player);
    playerLayer->videoGravity = media::PlayerLayer::VideoGravity::resizeAspect;
    if (auto area = thumImageView.lock()) {
        // This frame may be taken before layout. layoutSubviews sets it again later.
        playerLayer->frame = area->bounds();
        area->layer().addSublayer(playerLayer);
    }
    if (auto background = bgView.lock(); background && playButton.lock()) {
        // Keeps the play button above the other views in the background view.
        background->bringSubviewToFront(playButton.lock().get());
    }
    std::weak_ptr<PlayVideoView> weak = std::static_pointer_cast<PlayVideoView>(shared_from_this());
    endObserver_ = base::NotificationCenter::defaultCenter().addObserver(
        media::PlayerItem::kDidPlayToEndTimeNotification,
        [weak](const base::Notification&) {
            if (auto self = weak.lock()) {
                self->videoDidFinish();
            }
        },
        player->currentItem());
}

void PlayVideoView::didTapPlayAction() {
    base::console().print("didTapPlayAction");
    // canPauseVideo being true means the video is playing. When it is false, a tap plays the video
    // and shows the pause image.
    const bool wasPlaying = canPauseVideo;
    canPauseVideo = !wasPlaying;
    if (auto button = playButton.lock()) {
        // The image and the flag change even when there is no player. The method then returns
        // before play or pause.
        button->setImage(hostImage(wasPlaying ? kPlayImage : kPauseImage));
    }
    if (!player) {
        return;
    }
    if (wasPlaying) {
        player->pause();
    } else {
        player->play();
    }
}

void PlayVideoView::videoDidFinish() {
    if (auto button = playButton.lock()) {
        button->setImage(hostImage(kPlayImage));
    }
    if (player) {
        player->pause();
        // Rewinds to zero and shows the play image, so the next tap starts over.
        player->seek(media::MediaTime::zero());
    }
    canPauseVideo = false;
}

void PlayVideoView::layoutSubviews() {
    ui::View::layoutSubviews();
    // The image area has its final size only once this pass is over.
    std::weak_ptr<PlayVideoView> weak = std::static_pointer_cast<PlayVideoView>(shared_from_this());
    // Runs on the next pass of the main run loop. The weak capture lets the view be destroyed
    // before then.
    base::RunLoop::main().async([weak] {
        auto self = weak.lock();
        if (!self) {
            return;
        }
        auto area = self->thumImageView.lock();
        // Before updateVideoView has run there is no playerLayer, so this step is skipped.
        if (area && self->playerLayer) {
            area->layoutIfNeeded();
            self->playerLayer->frame = area->bounds();
        }
    });
}

}  // namespace velk
