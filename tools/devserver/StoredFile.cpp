/*
 * Wraps a descriptor open on a regular file, with the size it had when adopted, and streams it in
 * pieces of at most 256 KiB. Each piece is read with pread at an offset the caller gives, so the
 * descriptor's own file position is never used. The read buffer is allocated on the first send and
 * reused afterwards.
 */
#include "devserver/StoredFile.hpp"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace velk::devserver {
namespace {

constexpr std::size_t kPieceSize = 256 * 1024;

}  // namespace

std::shared_ptr<StoredFile> StoredFile::adopt(int fd) {
    if (fd < 0) {
        return nullptr;
    }
    struct stat status {};
    if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
        ::close(fd);
        return nullptr;
    }
    return std::shared_ptr<StoredFile>(new StoredFile(fd, static_cast<std::uint64_t>(status.st_size)));
}

StoredFile::~StoredFile() {
    ::close(fd_);
}

bool StoredFile::send(std::uint64_t offset, std::uint64_t length, const Writer& write) {
    if (buffer_.empty()) {
        buffer_.resize(kPieceSize);
    }
    // A piece is capped by the buffer: a length of 1,000,000 reads 262,144 bytes, and a length of
    // 100 reads 100.
    const auto wanted = static_cast<std::size_t>(std::min<std::uint64_t>(length, buffer_.size()));
    ssize_t got;
    do {
        got = ::pread(fd_, buffer_.data(), wanted, static_cast<off_t>(offset));
    } while (got < 0 && errno == EINTR);
    // Nothing left before the size it had when opened: the file cannot be what was announced.
    return got > 0 && write(buffer_.data(), static_cast<std::size_t>(got));
}

}  // namespace velk::devserver
