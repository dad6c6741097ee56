#pragma once
#include <functional>
#include <mutex>

namespace velk::media {

enum class PermissionState { undetermined, denied, granted };

// One of the user's privacy answers (microphone, photo library): asked once through an injectable prompt (the
// host's dialog, or a test), then kept. Thread-safe; responses always run on the main queue.
class Permission {
public:
    // Shows the user the question and reports the answer, at once or later, from any thread.
    using Prompt = std::function<void(std::function<void(bool granted)> answer)>;

    PermissionState state() const;
    // Sets the answer directly (settings restored by a host, a test's starting state).
    void setState(PermissionState state);
    void setPrompt(Prompt prompt);
    // An undetermined permission asks the prompt and keeps its answer (granted when no prompt is set: this
    // platform has no system-wide question); a decided one answers as decided.
    void request(std::function<void(bool granted)> response);

private:
    mutable std::mutex mutex_;
    PermissionState state_ = PermissionState::undetermined;
    Prompt prompt_;
};

}  // namespace velk::media
