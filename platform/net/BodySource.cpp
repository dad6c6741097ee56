/*
 * Supplies request body bytes piece by piece from one of three backings: a Data held in memory, a
 * file descriptor read with pread at the current offset, or a list of child sources joined end to
 * end. read checks the backings in that order: parts first, then memory when no descriptor is
 * held, else the file. All three share size_ and offset_: read moves the offset forward, seek
 * moves it anywhere within size, and a joined source calls seek on each child before reading from
 * it.
 */
#include <velk/net/BodySource.hpp>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include <velk/net/URLError.hpp>

namespace velk::net {

std::shared_ptr<BodySource> BodySource::fromData(base::Data bytes) {
    std::shared_ptr<BodySource> source(new BodySource());
    // The size is taken before the move, because bytes is empty once it has been moved.
    source->size_ = bytes.size();
    source->bytes_ = std::move(bytes);
    return source;
}

std::shared_ptr<BodySource> BodySource::fromFile(const std::string& path, base::Error* error) {
    auto fail = [&](int code) -> std::shared_ptr<BodySource> {
        if (error) {
            auto kind = code == ENOENT || code == ENOTDIR ? URLError::fileDoesNotExist : URLError::noPermissionsToReadFile;
            *error = URLError::make(kind, "The file \"" + path + "\" could not be read: " + std::strerror(code));
        }
        return nullptr;
    };
    // The kind is checked before the open: opening a FIFO waits for a writer, and a device may act on it.
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) {
        return fail(errno);
    }
    if (!S_ISREG(info.st_mode)) {
        // A directory reports EISDIR and any other kind that is not a regular file reports EINVAL;
        // fail maps both to noPermissionsToReadFile.
        return fail(S_ISDIR(info.st_mode) ? EISDIR : EINVAL);
    }
    // Without waiting, should a FIFO have taken the file's place since; fstat below refuses it.
    int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        return fail(errno);
    }
    // The same kind check, made again on the opened descriptor, since the path may name a
    // different file than the one stat saw; the descriptor is closed before failing so it does not
    // leak.
    int code = ::fstat(fd, &info) != 0 ? errno : S_ISDIR(info.st_mode) ? EISDIR : S_ISREG(info.st_mode) ? 0 : EINVAL;
    if (code != 0) {
        ::close(fd);
        return fail(code);
    }
    std::shared_ptr<BodySource> source(new BodySource());
    source->fd_ = fd;
    // The size is fixed at open, so bytes added to the file later are never sent.
    source->size_ = static_cast<std::uint64_t>(info.st_size);
    ::posix_fadvise(fd, 0, 0, POSIX_FADV_SEQUENTIAL);
    return source;
}

std::shared_ptr<BodySource> BodySource::joining(std::vector<std::shared_ptr<BodySource>> parts) {
    std::shared_ptr<BodySource> source(new BodySource());
    for (const auto& part : parts) {
        // The total is the sum of the part sizes at join time; for example, parts of 100 and 4000
        // bytes give 4100.
        source->size_ += part->size();
    }
    source->parts_ = std::move(parts);
    return source;
}

BodySource::~BodySource() {
    if (fd_ >= 0) {
        ::close(fd_);
    }
}

std::optional<std::size_t> BodySource::read(char* buffer, std::size_t length) {
    // Clamped to what remains: with size 4100, offset 4000 and length 16384, wanted is 100. At the
    // end it returns 0 (done), not nullopt (failure).
    std::size_t wanted = static_cast<std::size_t>(std::min<std::uint64_t>(length, size_ - offset_));
    if (wanted == 0) {
        return 0;
    }
    if (!parts_.empty()) {
        return readParts(buffer, wanted);
    }
    if (fd_ < 0) {
        std::memcpy(buffer, bytes_.data() + offset_, wanted);
        offset_ += wanted;
        return wanted;
    }
    ssize_t got;
    do {
        // pread leaves the descriptor's file position alone, so seek only has to change offset_;
        // the call is retried when a signal interrupts it.
        got = ::pread(fd_, buffer, wanted, static_cast<off_t>(offset_));
    } while (got < 0 && errno == EINTR);
    // A file that shrank while it was being sent cannot keep the announced length.
    if (got <= 0) {
        return std::nullopt;
    }
    offset_ += static_cast<std::uint64_t>(got);
    return static_cast<std::size_t>(got);
}

// Fills the buffer across part boundaries, so that each of curl's reads stays a full one.
std::optional<std::size_t> BodySource::readParts(char* buffer, std::size_t length) {
    std::size_t filled = 0;
    std::uint64_t partStart = 0;
    for (const auto& part : parts_) {
        const std::uint64_t partEnd = partStart + part->size();
        if (offset_ < partEnd && filled < length) {
            // Puts the part at the point where this source's offset falls inside it; for example,
            // offset 4050 in a part starting at 4000 seeks that part to 50.
            part->seek(offset_ - partStart);
            while (offset_ < partEnd && filled < length) {
                auto got = part->read(buffer + filled, length - filled);
                // A part that returns nothing before its end counts as a failure, so the loop
                // cannot spin forever.
                if (!got || *got == 0) {
                    return std::nullopt;
                }
                filled += *got;
                offset_ += *got;
            }
        }
        partStart = partEnd;
    }
    return filled;
}

bool BodySource::seek(std::uint64_t offset) {
    // Seeking exactly to size is allowed, and the next read then returns 0.
    if (offset > size_) {
        return false;
    }
    offset_ = offset;
    return true;
}

}  // namespace velk::net
