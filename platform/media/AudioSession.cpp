#include <velk/media/AudioSession.hpp>

#include <velk/base/RunLoop.hpp>

namespace velk::media {

AudioSession& AudioSession::sharedInstance() {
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

RecordPermission AudioSession::recordPermission() const {
    std::lock_guard lock(mutex_);
    return permission_;
}

void AudioSession::requestRecordPermission(std::function<void(bool granted)> response) {
    auto respond = [response = std::move(response)](bool granted) {
        base::RunLoop::main().async([response, granted] {
            if (response) response(granted);
        });
    };
    PermissionPrompt prompt;
    {
        std::lock_guard lock(mutex_);
        if (permission_ != RecordPermission::undetermined) return respond(permission_ == RecordPermission::granted);
        prompt = prompt_;
    }
    auto answer = [this, respond](bool granted) {
        {
            std::lock_guard lock(mutex_);
            permission_ = granted ? RecordPermission::granted : RecordPermission::denied;
        }
        respond(granted);
    };
    if (prompt) {
        prompt(answer);
    } else {
        answer(true);
    }
}

void AudioSession::setRecordPermissionPrompt(PermissionPrompt prompt) {
    std::lock_guard lock(mutex_);
    prompt_ = std::move(prompt);
}

void AudioSession::setRecordPermission(RecordPermission permission) {
    std::lock_guard lock(mutex_);
    permission_ = permission;
}

}  // namespace velk::media
