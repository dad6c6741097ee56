/*
 * Holds an exclusive flock on a file for the object's lifetime, creating the file owner-only if it
 * is missing. The constructor blocks until the lock is granted and retries when a signal
 * interrupts the wait. On failure it keeps no descriptor and fills `error`.
 */
#include <velk/base/FileLock.hpp>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace velk::base {

FileLock::FileLock(const std::string& path, Error* error) {
    int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    int result = fd < 0 ? -1 : 0;
    while (fd >= 0 && (result = ::flock(fd, LOCK_EX)) != 0 && errno == EINTR) {
    }
    if (fd < 0 || result != 0) {
        // Read before close, which may overwrite errno.
        const int code = errno;
        if (fd >= 0) ::close(fd);
        if (error) *error = Error{"velk.base.FileLock", code, "Could not lock \"" + path + "\": " + std::strerror(code)};
        return;
    }
    fd_ = fd;
}

FileLock::~FileLock() {
    if (fd_ >= 0) ::close(fd_);  // closing releases the lock
}

}  // namespace velk::base
