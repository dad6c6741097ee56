#pragma once
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include <velk/base/Error.hpp>
#include <velk/base/FileManager.hpp>

namespace velk::media::internal {

// True when the folder that would hold `path` exists and can be written; otherwise the reason.
bool folderAcceptsFile(const std::string& path, base::Error* error);

// Creates (or empties) the file at `path` readable by its owner alone, before a writer that would leave it
// readable by everyone opens it. Inline: the codec module, which links no base library, uses it too.
inline bool createPrivateFile(const std::string& path) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, base::FileManager::kPrivateFileMode);
    if (fd < 0) return false;
    ::fchmod(fd, base::FileManager::kPrivateFileMode);  // open keeps an existing file's mode
    ::close(fd);
    return true;
}

}  // namespace velk::media::internal
