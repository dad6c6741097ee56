/*
 * Writes a received body through its descriptor and keeps the first error as a message. On
 * destruction it closes the file and unlinks its name from the folder, unless markMoved() was
 * called.
 */
#include "devserver/IncomingFile.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace velk::devserver {

IncomingFile::~IncomingFile() {
    ::close(fd_);
    if (!moved_) {
        ::unlinkat(folder_, name_.c_str(), 0);
    }
}

bool IncomingFile::write(const char* data, std::size_t length) {
    // write() may take fewer bytes than asked, so the call loops. EINTR retries the call, and a
    // zero return, which would otherwise loop forever, is treated as a full disk.
    while (!failed() && length > 0) {
        const ssize_t written = ::write(fd_, data, length);
        if (written < 0 && errno == EINTR) {
            continue;
        }
        if (written <= 0) {
            fail(written < 0 ? errno : ENOSPC);
            break;
        }
        data += written;
        length -= static_cast<std::size_t>(written);
    }
    return !failed();
}

bool IncomingFile::sync() {
    // Skipped once a write has failed, so the first error's message is kept.
    if (!failed() && ::fsync(fd_) != 0) {
        fail(errno);
    }
    return !failed();
}

void IncomingFile::fail(int code) {
    failure_ = std::string("Cannot write the upload: ") + std::strerror(code);
}

}  // namespace velk::devserver
