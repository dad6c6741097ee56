#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include <velk/base/Value.hpp>
#include <velk/gfx/Color.hpp>
#include <velk/ui/View.hpp>

namespace velk::base {
class Timer;
}

namespace velk::ui {
class Button;
class ImageView;
class Label;
}  // namespace velk::ui

namespace velk {

class AudioCapture;

// The dialog in which the user records one audio clip for a report (interface file "AudioPlayerView"): a
// title, a microphone, a start control with a countdown of the time left, and a close button. A stop, by the
// user or when the countdown runs out, removes the dialog and hands the file to the report form a second later.
class AudioPlayerView : public ui::View {
public:
    // The time limit when the configuration gives none that is usable.
    static constexpr double kDefaultMinutes = 2;
    // How long after the stop the recording reaches the form.
    static constexpr double kHandOverDelay = 1.0;

    AudioPlayerView();
    ~AudioPlayerView() override;
    std::string className() const override { return "AudioPlayerView"; }

    // "mm:ss" of whole seconds, hours dropped.
    static std::string timeString(double time);
    // The minutes of the configuration's "videoAudioMaxDuration" (read from text only); kDefaultMinutes when
    // it is absent, no text, unreadable, not finite, or gives no whole second or more seconds than a counter holds.
    static double limitMinutes(const base::Value& configuration);

    // The opener: the report form, or an older form, receives the recording. It holds the dialog as its subview.
    std::weak_ptr<base::Object> delegate;
    bool isDark = false;
    std::optional<gfx::Color> bgColor;
    std::shared_ptr<AudioCapture> audioCapture;
    std::string stringAudioPath;
    // Recording time left, in whole seconds.
    std::int64_t counter = 0;
    std::shared_ptr<base::Timer> timer;
    bool isRecording = false;
    // The whole configuration reply.
    base::Value detailDictionay = base::Value::object();

    std::weak_ptr<ui::Button> submitButton;
    std::weak_ptr<ui::View> viewHeader;
    std::weak_ptr<ui::View> viewAduio;
    std::weak_ptr<ui::Label> labelMessage;
    std::weak_ptr<ui::Label> labelTitle;
    std::weak_ptr<ui::Label> labelTimer;
    std::weak_ptr<ui::View> ViewStart;
    std::weak_ptr<ui::Label> labelStart;
    std::weak_ptr<ui::Button> closeButton;
    std::weak_ptr<ui::ImageView> audioImage;

    // Styles the dialog from the configuration, sets the countdown and puts the dialog in its idle state.
    void updateAudioView();
    // The start control: starts a recording when none runs, stops it otherwise.
    void startOrStopAudioRecording();
    void closeView();
    // One second of the countdown.
    void timerAction();
    // Hands the recording's path to the report form.
    void attachAudioToForm();

private:
    void startRecording();
    void stopRecording();
    void invalidateTimer();
    // The recording's path to the opener, or none when the recording failed.
    void handOver(const std::optional<std::string>& path);
    void showMicrophoneAlert();
};

}  // namespace velk
