#pragma once
#include <functional>
#include <memory>

namespace velk::ui {
class Window;
}

namespace velk {

// Asks for microphone access before a recording.
class AudioRecorderManager {
public:
    // Made on first use; never released.
    static AudioRecorderManager& shared();

    // A decided permission answers at once, before returning; an undetermined one asks the user and answers
    // later on the main queue.
    void requestRecordPermission(std::function<void(bool granted)> completion);
    // Tells the user, on the window, that a recording needs the microphone access they refused, with the way to
    // the settings.
    void showDeniedAlert(const std::shared_ptr<ui::Window>& window) const;

private:
    AudioRecorderManager() = default;
};

}  // namespace velk
