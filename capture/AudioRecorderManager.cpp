/*
 * Handles microphone permission for the recorder through the shared audio session. A permission
 * that is already granted or denied answers the completion at once. An undetermined one passes the
 * completion to the session's own request. A refusal is logged and shown through the app's
 * permission alert, with localized text.
 */
#include <velk/capture/AudioRecorderManager.hpp>

#include <velk/agent/AppManager.hpp>
#include <velk/agent/ConfigurationDocument.hpp>
#include <velk/base/Console.hpp>
#include <velk/media/AudioSession.hpp>

namespace velk {

AudioRecorderManager& AudioRecorderManager::shared() {
    // A function-local static, so it is built once, on the first call.
    static AudioRecorderManager manager;
    return manager;
}

void AudioRecorderManager::requestRecordPermission(std::function<void(bool granted)> completion) {
    auto& session = media::AudioSession::sharedInstance();
    switch (session.recordPermission()) {
        case media::RecordPermission::granted: completion(true); return;
        case media::RecordPermission::denied: completion(false); return;
        // The completion is moved into the session, which answers it once the user decides.
        case media::RecordPermission::undetermined: session.requestRecordPermission(std::move(completion)); return;
    }
}

void AudioRecorderManager::showDeniedAlert(const std::shared_ptr<ui::Window>& window) const {
    base::console().print("Microphone access denied");
    AppManager& app = AppManager::shared();
    app.showPermissionAlert(ConfigurationDocument::localizedText(app.localization, "velk_audio_recording_alert_error"),
                            window);
}

}  // namespace velk
