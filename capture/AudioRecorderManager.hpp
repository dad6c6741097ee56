#pragma once
#include <functional>

namespace velk {

// Asks for microphone access before a recording.
class AudioRecorderManager {
public:
    // Made on first use; never released.
    static AudioRecorderManager& shared();

    // A decided permission answers at once, before returning; an undetermined one asks the user and answers
    // later on the main queue.
    void requestRecordPermission(std::function<void(bool granted)> completion);

private:
    AudioRecorderManager() = default;
};

}  // namespace velk
