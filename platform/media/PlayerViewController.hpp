#pragma once
#include <memory>
#include <string>

#include <velk/base/NotificationCenter.hpp>
#include <velk/media/Player.hpp>
#include <velk/media/PlayerLayer.hpp>
#include <velk/ui/ViewController.hpp>

namespace velk::ui {
class Button;
class Label;
}  // namespace velk::ui

namespace velk::media {

// A full-window player: the movie over black, a Done button, and a play/pause button with the time beside it.
// Presented like any controller; it starts nothing by itself.
class PlayerViewController : public ui::ViewController {
public:
    static constexpr const char* kDoneIdentifier = "velk.player.done";
    static constexpr const char* kPlayPauseIdentifier = "velk.player.playPause";
    static constexpr const char* kTimeIdentifier = "velk.player.time";

    PlayerViewController();
    ~PlayerViewController() override;
    std::string className() const override { return "PlayerViewController"; }

    const std::shared_ptr<Player>& player() const { return player_; }
    void setPlayer(std::shared_ptr<Player> player);

    void loadView() override;
    void viewDidLayoutSubviews() override;
    void viewWillDisappear(bool animated) override;

    // "0:03 / 1:20": the position and the length (the position alone while the length is unknown).
    static std::string timeText(double position, double duration);

private:
    void togglePlayback();
    void refreshControls();
    void observe();

    std::shared_ptr<Player> player_;
    std::shared_ptr<Player::TimeObserver> observer_;
    std::shared_ptr<base::NotificationCenter::Token> endToken_;
    std::shared_ptr<PlayerLayer> playerLayer_ = PlayerLayer::create();
    std::weak_ptr<ui::Button> playPause_;
    std::weak_ptr<ui::Label> time_;
};

}  // namespace velk::media
