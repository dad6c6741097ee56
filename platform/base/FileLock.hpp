#pragma once
#include <string>

#include <velk/base/Error.hpp>

namespace velk::base {

// An exclusive lock on a lock file, held until destroyed; it holds across processes (and between two
// locks of one process). The file is made when missing and left in place.
class FileLock {
public:
    // Waits for the lock; check locked() (false with the error when the file cannot be opened).
    explicit FileLock(const std::string& path, Error* error = nullptr);
    ~FileLock();
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;

    bool locked() const { return fd_ >= 0; }

private:
    int fd_ = -1;
};

}  // namespace velk::base
