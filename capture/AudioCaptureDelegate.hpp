#pragma once

namespace velk {

// Told after every stop of the audio recorder.
class AudioCaptureDelegate {
public:
    virtual ~AudioCaptureDelegate() = default;
    virtual void audioCaptureDidStop() = 0;
};

}  // namespace velk
