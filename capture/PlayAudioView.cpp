/*
 * Plays a recorded file in an attachment's playback bar. updateAudioView must run before anything
 * plays: it replaces any former player, activates the session for playback, and sets up two
 * observers that hold the view weakly. One observer calls finishedPlaying when the item ends. The
 * other moves the slider and the elapsed label once a second. The play image toggles play and
 * pause, and the slider seeks and plays. releasePlayer runs on each rebuild and in the destructor.
 */
#include <velk/capture/PlayAudioView.hpp>

#include <cmath>

#include <velk/base/Console.hpp>
#include <velk/base/URL.hpp>
#include <velk/capture/TimeText.hpp>
#include <velk/media/AudioSession.hpp>
#include <velk/ui/ImageView.hpp>
#include <velk/ui/Label.hpp>
#include <velk/ui/Slider.hpp>

namespace velk {
namespace {

const gfx::Color kDarkBackground = gfx::Color::rgba(56 / 255.0, 56 / 255.0, 59 / 255.0);
const gfx::Color kSliderTint = gfx::Color::rgba(35 / 255.0, 86 / 255.0, 246 / 255.0);

}  // namespace

PlayAudioView::PlayAudioView() {
    // Outlet names and action selectors must match the names used in the interface file.
    declareOutlet("lblOverallDuration", lblOverallDuration);
    declareOutlet("lblcurrentText", lblcurrentText);
    declareOutlet("playbackSlider", playbackSlider);
    declareOutlet("imagePlay", imagePlay);
    registerAction("startOrStopAudioRecording:", [this](const std::shared_ptr<base::Object>&) {
        startOrStopAudioRecording();
    });
    registerAction("playbackSliderValueChanged:", [this](const std::shared_ptr<base::Object>&) {
        playbackSliderValueChanged();
    });
    registerAction("finishedPlaying:", [this](const std::shared_ptr<base::Object>&) { finishedPlaying(); });
}

PlayAudioView::~PlayAudioView() { releasePlayer(); }

void PlayAudioView::releasePlayer() {
    // The time observer is removed from the player it was added to. Both tokens are then reset.
    if (player && timeObserver_) {
        player->removeTimeObserver(timeObserver_);
    }
    timeObserver_.reset();
    endObserver_.reset();
}

void PlayAudioView::updateAudioView() {
    auto overall = lblOverallDuration.lock();
    auto current = lblcurrentText.lock();
    auto slider = playbackSlider.lock();
    if (isDark) {
        setBackgroundColor(kDarkBackground);
        for (const auto& label : {overall, current}) {
            if (label) {
                label->setTextColor(gfx::Color::whiteColor());
            }
        }
    }
    auto& console = base::console();
    const base::URL address = base::URL::fileURL(audioUrlString);
    console.print("url2--------" + address.absoluteString());
    // This must run before the next lines replace player, so that the old observer is removed from
    // the old player.
    releasePlayer();
    auto item = media::PlayerItem::withURL(address);
    player = media::Player::create(item);
    console.print("playeritem--------" + address.absoluteString() +
                  (item->status() == media::PlayerItem::Status::failed ? " (unreadable)" : ""));
    console.print("player--------" + player->className());

    auto& session = media::AudioSession::sharedInstance();
    session.setCategory(media::AudioSession::Category::playback);
    base::Error error;
    // If the session cannot be activated, the method returns early. The player exists, but there
    // is no end observer, no labels and no slider setup.
    if (!session.setActive(true, &error)) {
        console.error("Error updating audio view: " + error.description);
        return;
    }
    // Weak capture keeps the observer closures from holding the view alive. shared_from_this needs
    // the view to be owned by a shared_ptr.
    std::weak_ptr<PlayAudioView> weak = std::static_pointer_cast<PlayAudioView>(shared_from_this());
    endObserver_ = base::NotificationCenter::defaultCenter().addObserver(
        media::PlayerItem::kDidPlayToEndTimeNotification,
        [weak](const base::Notification&) {
            if (auto self = weak.lock()) {
                self->finishedPlaying();
            }
        },
        item);
    const double duration = item->duration().seconds();
    console.print("duration------------" + std::to_string(duration));
    if (overall) {
        overall->setText(minutesAndSeconds(duration));
    }
    if (current) {
        current->setText(minutesAndSeconds(player->currentTime().seconds()));
    }
    if (slider) {
        slider->setMinimumValue(0);
        slider->addTarget(shared_from_this(), "playbackSliderValueChanged:", ui::ControlEvent::valueChanged);
        // An unreadable file has no length: the bar stays at zero.
        slider->setMaximumValue(std::isfinite(duration) ? static_cast<float>(duration) : 0);
        slider->setContinuous(true);
        slider->setTintColor(kSliderTint);
        slider->setMinimumTrackTintColor(kSliderTint);
    }
    // The period is one second (1/1). Ticks are ignored unless the current item is ready to play.
    timeObserver_ = player->addPeriodicTimeObserver(media::MediaTime::make(1, 1), [weak](media::MediaTime time) {
        auto self = weak.lock();
        if (!self || !self->player || !self->player->currentItem() ||
            self->player->currentItem()->status() != media::PlayerItem::Status::readyToPlay) {
            return;
        }
        if (auto bar = self->playbackSlider.lock()) {
            bar->setValue(time.seconds());
        }
        if (auto label = self->lblcurrentText.lock()) {
            label->setText(minutesAndSeconds(time.seconds()));
        }
    });
}

void PlayAudioView::startOrStopAudioRecording() {
    auto image = imagePlay.lock();
    // A rate of 0 means paused, so the tap plays. With no player, play is false and nothing
    // changes except the flags.
    const bool play = player && player->rate() == 0;
    if (play) {
        player->play();
    } else if (player) {
        player->pause();
    }
    isRecording = play;
    if (image) {
        image->setHighlighted(play);
    }
}

void PlayAudioView::playbackSliderValueChanged() {
    auto slider = playbackSlider.lock();
    if (!player || !slider) {
        return;
    }
    // Truncates the value to a whole second: 37.8 seeks to 37.
    const auto second = static_cast<std::int64_t>(slider->value());
    player->seek(media::MediaTime::make(second, 1));
    // Seeking while paused also starts playback.
    if (player->rate() == 0) {
        player->play();
    }
}

void PlayAudioView::finishedPlaying() {
    if (player) {
        player->pause();
        player->seek(media::MediaTime::zero());
    }
    if (auto image = imagePlay.lock()) {
        image->setHighlighted(false);
    }
    // Playback is reset: the playing flag and the counter are cleared.
    isRecording = false;
    counter = 0;
}

}  // namespace velk
