/*
 * Runs a caller's accessor on a local file only after a read-permission check, holding one
 * process-wide mutex so that coordinated reads never overlap. A non-file address fails with
 * EINVAL, and an unreadable path fails with the errno from access(), both in this file's domain.
 */
#include <velk/base/FileCoordinator.hpp>

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <mutex>
#include <string>

namespace velk::base {
namespace {

constexpr const char* kDomain = "velk.base.FileCoordinator";

std::mutex& readers() {
    static std::mutex mutex;
    return mutex;
}

}  // namespace

bool FileCoordinator::coordinateReading(const URL& url, const std::function<void(const URL&)>& accessor,
                                        Error* error) {
    if (!url.isFileURL()) {
        if (error) *error = Error{kDomain, EINVAL, "\"" + url.absoluteString() + "\" is not a file address."};
        return false;
    }
    std::lock_guard lock(readers());
    if (::access(url.path().c_str(), R_OK) != 0) {
        // Saved at once, before building the message can change errno.
        const int code = errno;
        if (error) *error = Error{kDomain, code, "\"" + url.path() + "\" cannot be read: " + std::strerror(code)};
        return false;
    }
    accessor(url);
    return true;
}

}  // namespace velk::base
