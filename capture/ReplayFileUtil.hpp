#pragma once
#include <velk/base/URL.hpp>

namespace velk {

// The one screen recording: "screenRecording.mp4" in the documents folder. Each start replaces it.
class ReplayFileUtil {
public:
    static base::URL filePath();
    // Prints whether it went; never fails towards the caller (a missing file is the usual case).
    static void deleteFile();
    static bool isRecordingAvailible();
};

}  // namespace velk
