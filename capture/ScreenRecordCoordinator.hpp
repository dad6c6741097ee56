#pragma once

namespace velk {

// Owns the screen recorder that the recording operations start and stop; one per agent manager, for its
// whole life. Its recording behaviour comes with the media-capture work.
class ScreenRecordCoordinator {
public:
    ScreenRecordCoordinator() = default;
    ScreenRecordCoordinator(const ScreenRecordCoordinator&) = delete;
    ScreenRecordCoordinator& operator=(const ScreenRecordCoordinator&) = delete;
};

}  // namespace velk
