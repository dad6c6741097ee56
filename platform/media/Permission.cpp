/*
 * Keeps one permission answer under a mutex and, on request, either replies with the decided
 * answer or asks the prompt and stores what it says. Replies always go through the main run loop's
 * async queue, even when the answer is already known.
 */
#include <velk/media/Permission.hpp>

#include <velk/base/RunLoop.hpp>

namespace velk::media {

PermissionState Permission::state() const {
    std::lock_guard lock(mutex_);
    return state_;
}

void Permission::setState(PermissionState state) {
    std::lock_guard lock(mutex_);
    state_ = state;
}

void Permission::setPrompt(Prompt prompt) {
    std::lock_guard lock(mutex_);
    prompt_ = std::move(prompt);
}

void Permission::request(std::function<void(bool granted)> response) {
    auto respond = [response = std::move(response)](bool granted) {
        base::RunLoop::main().async([response, granted] {
            if (response) response(granted);
        });
    };
    Prompt prompt;
    {
        std::lock_guard lock(mutex_);
        // The prompt is copied and called outside the lock, so a prompt that answers at once can
        // call setState without deadlocking.
        if (state_ != PermissionState::undetermined) return respond(state_ == PermissionState::granted);
        prompt = prompt_;
    }
    auto answer = [this, respond](bool granted) {
        setState(granted ? PermissionState::granted : PermissionState::denied);
        respond(granted);
    };
    if (prompt) {
        prompt(answer);
    } else {
        answer(true);
    }
}

}  // namespace velk::media
