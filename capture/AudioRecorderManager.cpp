#include <velk/capture/AudioRecorderManager.hpp>

#include <velk/media/AudioSession.hpp>

namespace velk {

AudioRecorderManager& AudioRecorderManager::shared() {
    static AudioRecorderManager manager;
    return manager;
}

void AudioRecorderManager::requestRecordPermission(std::function<void(bool granted)> completion) {
    auto& session = media::AudioSession::sharedInstance();
    switch (session.recordPermission()) {
        case media::RecordPermission::granted: completion(true); return;
        case media::RecordPermission::denied: completion(false); return;
        case media::RecordPermission::undetermined: session.requestRecordPermission(std::move(completion)); return;
    }
}

}  // namespace velk
