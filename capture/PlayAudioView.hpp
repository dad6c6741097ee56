#pragma once
#include <memory>
#include <string>

#include <velk/base/NotificationCenter.hpp>
#include <velk/media/Player.hpp>
#include <velk/ui/View.hpp>

namespace velk::ui {
class ImageView;
class Label;
class Slider;
}  // namespace velk::ui

namespace velk {

// The playback bar of a recorded audio attachment (interface file "PlayAudioView"): a play/pause image, a
// position slider, the elapsed time and the duration. Despite the names, `isRecording` and
// `startOrStopAudioRecording:` are about playback.
class PlayAudioView : public ui::View {
public:
    PlayAudioView();
    ~PlayAudioView() override;
    std::string className() const override { return "PlayAudioView"; }

    std::weak_ptr<base::Object> delegate;
    bool isDark = false;
    // The recording as a plain file path.
    std::string audioUrlString;
    long long counter = 0;
    // True while playing.
    bool isRecording = false;
    std::shared_ptr<media::Player> player;
    std::shared_ptr<media::PlayerItem> playerItem;
    const double seekDuration = 10;
    std::weak_ptr<ui::Label> lblOverallDuration;
    std::weak_ptr<ui::Label> lblcurrentText;
    std::weak_ptr<ui::Slider> playbackSlider;
    // Highlighted while playing.
    std::weak_ptr<ui::ImageView> imagePlay;

    // Builds the player on the file and prepares the bar; nothing plays yet.
    void updateAudioView();
    // Toggles play and pause.
    void startOrStopAudioRecording();
    // Moves playback to the slider's whole second and plays.
    void playbackSliderValueChanged();
    // Back to the start, paused.
    void finishedPlaying();

private:
    void releasePlayer();

    std::shared_ptr<base::NotificationCenter::Token> endObserver_;
    std::shared_ptr<media::Player::TimeObserver> timeObserver_;
};

}  // namespace velk
