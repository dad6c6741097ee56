#include <velk/capture/ReplayFileUtil.hpp>

#include <velk/base/Console.hpp>
#include <velk/base/FileManager.hpp>

namespace velk {

base::URL ReplayFileUtil::filePath() {
    return base::URL::fileURL(base::FileManager::defaultManager().documentsDirectory() + "/screenRecording.mp4");
}

void ReplayFileUtil::deleteFile() {
    auto& files = base::FileManager::defaultManager();
    const std::string path = filePath().path();
    // No earlier recording is nothing to remove, not a failure: the first recording would say it failed.
    if (!files.fileExists(path)) {
        return;
    }
    base::Error error;
    if (files.removeItem(path, &error)) {
        base::console().print("Local path removed successfully");
    } else {
        base::console().error("------Error " + error.description);
    }
}

bool ReplayFileUtil::isRecordingAvailible() {
    const bool exists = base::FileManager::defaultManager().fileExists(filePath().path());
    if (exists) {
        base::console().print("The file exists!");
    }
    return exists;
}

}  // namespace velk
