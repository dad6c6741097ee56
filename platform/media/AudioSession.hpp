#pragma once
#include <functional>
#include <mutex>
#include <optional>

#include <velk/base/Error.hpp>
#include <velk/media/Permission.hpp>

namespace velk::media {

using RecordPermission = PermissionState;

// The process's audio settings: its category, whether it is active, and the user's answer on
// microphone use. The answer comes from an injectable prompt (the host's dialog, or a test).
class AudioSession {
public:
    enum class Category { ambient, soloAmbient, playback, record, playAndRecord };
    // Shows the user the question and reports the answer, at once or later, from any thread.
    using PermissionPrompt = Permission::Prompt;

    static AudioSession& sharedInstance();

    void setCategory(Category category);
    Category category() const;
    // Activation fails with the error a host or test has set (audio in use elsewhere).
    bool setActive(bool active, base::Error* error = nullptr);
    bool isActive() const;
    void setActivationError(std::optional<base::Error> error);

    RecordPermission recordPermission() const;
    // An undetermined permission asks the prompt once and keeps its answer; a decided one answers
    // as decided. The response always runs on the main queue.
    void requestRecordPermission(std::function<void(bool granted)> response);
    // The default prompt grants: this platform has no system-wide microphone permission.
    void setRecordPermissionPrompt(PermissionPrompt prompt);
    // Sets the answer directly (settings restored by a host, a test's starting state).
    void setRecordPermission(RecordPermission permission);

private:
    AudioSession() = default;

    mutable std::mutex mutex_;
    Category category_ = Category::soloAmbient;
    bool active_ = false;
    std::optional<base::Error> activationError_;
    Permission permission_;
};

}  // namespace velk::media
