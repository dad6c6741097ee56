/*
 * Process-wide audio session. Category, the active flag and an injectable activation error sit
 * behind one mutex. Permission questions go straight to a Permission object without taking that
 * mutex.
 */
#include <velk/media/AudioSession.hpp>

namespace velk::media {

AudioSession& AudioSession::sharedInstance() {
    // A function-local static is built once, thread-safely, on first use. The constructor is
    // private, so this is the only instance.
    static AudioSession session;
    return session;
}

void AudioSession::setCategory(Category category) {
    std::lock_guard lock(mutex_);
    category_ = category;
}

AudioSession::Category AudioSession::category() const {
    std::lock_guard lock(mutex_);
    return category_;
}

bool AudioSession::setActive(bool active, base::Error* error) {
    std::lock_guard lock(mutex_);
    // Only activation consults the injected error; deactivation always succeeds. *error is written
    // only on failure.
    if (active && activationError_) {
        if (error) *error = *activationError_;
        return false;
    }
    active_ = active;
    return true;
}

bool AudioSession::isActive() const {
    std::lock_guard lock(mutex_);
    return active_;
}

void AudioSession::setActivationError(std::optional<base::Error> error) {
    std::lock_guard lock(mutex_);
    activationError_ = std::move(error);
}

RecordPermission AudioSession::recordPermission() const { return permission_.state(); }

void AudioSession::requestRecordPermission(std::function<void(bool granted)> response) {
    permission_.request(std::move(response));
}

void AudioSession::setRecordPermissionPrompt(PermissionPrompt prompt) { permission_.setPrompt(std::move(prompt)); }

void AudioSession::setRecordPermission(RecordPermission permission) { permission_.setState(permission); }

}  // namespace velk::media
