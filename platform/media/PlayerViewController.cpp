/*
 * Builds a full-screen player in code: the player layer behind a Done button, a play/pause button
 * and a time label. A periodic time observer and the item's played-to-end notification both call
 * refreshControls(), which reads the player's rate and time to set the button title and label
 * text. Observing starts only once the view exists, and setPlayer() swaps the subscriptions to the
 * new player. Disappearing pauses playback.
 */
#include <velk/media/PlayerViewController.hpp>

#include <cmath>
#include <initializer_list>

#include <velk/gfx/Font.hpp>
#include <velk/ui/Button.hpp>
#include <velk/ui/Label.hpp>
#include <velk/ui/Screen.hpp>
#include <velk/ui/View.hpp>

namespace velk::media {
namespace {

constexpr double kMargin = 16;
constexpr double kControlHeight = 44;
// While playing, the controls refresh twice a second.
constexpr double kObserverInterval = 0.5;

std::string clockText(double seconds) {
    // Fractions are dropped, negatives show as 0, and minutes are unbounded: 83.7 gives "1:23",
    // 3725 gives "62:05".
    const auto whole = static_cast<long long>(std::max(0.0, std::floor(seconds)));
    const long long rest = whole % 60;
    return std::to_string(whole / 60) + (rest < 10 ? ":0" : ":") + std::to_string(rest);
}

}  // namespace

PlayerViewController::PlayerViewController() {
    setModalPresentationStyle(ModalPresentationStyle::fullScreen);
    // Actions are registered by name; the buttons made in loadView() target these names.
    registerAction("doneTapped:", [this](const std::shared_ptr<base::Object>&) { dismiss(true); });
    registerAction("playPauseTapped:", [this](const std::shared_ptr<base::Object>&) { togglePlayback(); });
}

PlayerViewController::~PlayerViewController() {
    // Stops the player's timer from calling this controller's observer once it is gone.
    if (player_ && observer_) player_->removeTimeObserver(observer_);
}

std::string PlayerViewController::timeText(double position, double duration) {
    // (3, 0) gives "0:03"; (3, 80) gives "0:03 / 1:20".
    if (!std::isfinite(duration) || duration <= 0) return clockText(position);
    return clockText(position) + " / " + clockText(duration);
}

void PlayerViewController::setPlayer(std::shared_ptr<Player> player) {
    // The old player's observer is removed and the end-notification token dropped before the new
    // player is stored.
    if (player_ && observer_) player_->removeTimeObserver(observer_);
    observer_.reset();
    endToken_.reset();
    player_ = std::move(player);
    playerLayer_->setPlayer(player_);
    // Before the view loads this only stores the player; loadView() calls observe() later.
    if (isViewLoaded()) {
        observe();
        refreshControls();
    }
}

void PlayerViewController::loadView() {
    // The root starts at the main screen's size; viewDidLayoutSubviews() then sizes the movie
    // layer to it.
    auto root = std::make_shared<ui::View>(ui::Screen::main().bounds());
    root->setBackgroundColor(gfx::Color::black());
    root->layer().addSublayer(playerLayer_);
    const ui::LayoutGuide& safe = root->safeAreaLayoutGuide();

    auto done = std::make_shared<ui::Button>(ui::Button::ButtonType::system);
    done->setTitle("Done");
    done->setTitleColor(gfx::Color::whiteColor());
    done->setAccessibilityIdentifier(kDoneIdentifier);
    // The target is taken with shared_from_this(), so the controller must be owned by a shared_ptr
    // before its view loads.
    done->addTarget(shared_from_this(), "doneTapped:", ui::ControlEvent::touchUpInside);
    auto playPause = std::make_shared<ui::Button>(ui::Button::ButtonType::system);
    playPause->setTitleColor(gfx::Color::whiteColor());
    playPause->setAccessibilityIdentifier(kPlayPauseIdentifier);
    playPause->addTarget(shared_from_this(), "playPauseTapped:", ui::ControlEvent::touchUpInside);
    auto time = std::make_shared<ui::Label>();
    time->setTextColor(gfx::Color::whiteColor());
    time->setFont(gfx::Font::systemFont(15));
    time->setAccessibilityIdentifier(kTimeIdentifier);
    for (const auto& part : std::initializer_list<std::shared_ptr<ui::View>>{done, playPause, time}) {
        // Placement comes only from the constraints below.
        part->setTranslatesAutoresizingMaskIntoConstraints(false);
        root->addSubview(part);
    }
    // Done sits at the top left of the safe area, play/pause is centred a margin above its bottom,
    // and the time is vertically centred on play/pause against the right edge.
    ui::LayoutConstraint::activate({
        done->topAnchor().constraintEqualTo(safe.topAnchor()),
        done->leadingAnchor().constraintEqualTo(root->leadingAnchor(), kMargin),
        done->heightAnchor().constraintEqualToConstant(kControlHeight),
        playPause->bottomAnchor().constraintEqualTo(safe.bottomAnchor(), -kMargin),
        playPause->centerXAnchor().constraintEqualTo(root->centerXAnchor()),
        playPause->heightAnchor().constraintEqualToConstant(kControlHeight),
        time->centerYAnchor().constraintEqualTo(playPause->centerYAnchor()),
        time->trailingAnchor().constraintEqualTo(root->trailingAnchor(), -kMargin),
    });
    // Held weakly; the view owns its controls.
    playPause_ = playPause;
    time_ = time;
    setView(root);
    // Subscriptions need the controls to exist, since refreshControls() writes to them.
    observe();
    refreshControls();
}

void PlayerViewController::viewDidLayoutSubviews() {
    ui::ViewController::viewDidLayoutSubviews();
    // The movie layer follows the view's bounds at every layout.
    playerLayer_->frame = view()->bounds();
}

void PlayerViewController::viewWillDisappear(bool animated) {
    ui::ViewController::viewWillDisappear(animated);
    // Leaving the screen, dismissal included, stops playback.
    if (player_) player_->pause();
}

void PlayerViewController::togglePlayback() {
    if (!player_) return;
    if (player_->rate() > 0) {
        player_->pause();
    } else {
        // A movie that played to its end starts again.
        const MediaTime duration = player_->currentItem()->duration();
        // A non-numeric length never rewinds.
        if (duration.isNumeric() && player_->currentTime().seconds() >= duration.seconds()) {
            player_->seek(MediaTime::zero());
        }
        player_->play();
    }
    // Updates the title at once instead of waiting up to half a second for the observer.
    refreshControls();
}

void PlayerViewController::observe() {
    // Subscribes once per player; setPlayer() clears `observer_` so a new player gets its own.
    if (!player_ || observer_) return;
    std::weak_ptr<PlayerViewController> weakSelf = std::static_pointer_cast<PlayerViewController>(shared_from_this());
    // 0.5 s at timescale 600 is 300/600.
    observer_ = player_->addPeriodicTimeObserver(MediaTime::withSeconds(kObserverInterval, 600), [weakSelf](MediaTime) {
        if (auto self = weakSelf.lock()) self->refreshControls();
    });
    // The player sets its rate to 0 at the end, after which the periodic observer stops calling,
    // so without this the button would still read "Pause". Only the current item's notification is
    // delivered.
    endToken_ = base::NotificationCenter::defaultCenter().addObserver(
        PlayerItem::kDidPlayToEndTimeNotification,
        [weakSelf](const base::Notification&) {
            if (auto self = weakSelf.lock()) self->refreshControls();
        },
        player_->currentItem());
}

void PlayerViewController::refreshControls() {
    // Without a player the button shows "Play" and the label "0:00".
    const bool playing = player_ && player_->rate() > 0;
    if (auto button = playPause_.lock()) button->setTitle(playing ? "Pause" : "Play");
    if (auto label = time_.lock()) {
        const MediaTime duration = player_ ? player_->currentItem()->duration() : MediaTime::invalid();
        // A non-numeric length passes 0, so the label shows the position alone.
        label->setText(timeText(player_ ? player_->currentTime().seconds() : 0,
                                duration.isNumeric() ? duration.seconds() : 0));
    }
}

}  // namespace velk::media
