/*
 * Keeps the store's folders open as descriptors; after open, every file is reached relative to
 * them with opens that refuse links. Items are first written under "incoming" with a name made of
 * the writer's process id and a UUID, synced, then renamed into place. Uploads go under their key
 * in "uploads"; record folders and survey answers go into "records" and "survey" under the next
 * free number, taken while a lock file is held. Log entries are appended under the log file's own
 * lock. open() must succeed before any other call, because the other calls use the descriptors it
 * sets.
 */
#include "devserver/RecordStore.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <stdio.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <set>
#include <vector>

#include <velk/base/Text.hpp>
#include <velk/base/URL.hpp>
#include <velk/base/UUID.hpp>

namespace velk::devserver {
namespace fs = std::filesystem;
namespace {

constexpr const char* kStoragePathPrefix = "/storage/";
constexpr const char* kMediaFolder = "media";
constexpr const char* kRecordFile = "record.json";
constexpr const char* kLogFile = "entries.jsonl";
constexpr const char* kNumbersLock = ".numbers.lock";
// The order must match the Folder enum (records, uploads, incoming, logger, survey), because
// folders_ and these names share its indexes.
constexpr const char* kFolderNames[] = {"records", "uploads", "incoming", "logger", "survey"};
constexpr mode_t kFolderMode = 0700;
constexpr mode_t kFileMode = 0600;
// O_NOFOLLOW with O_DIRECTORY makes the open fail with ELOOP when a link lies at the name, and
// with ENOTDIR when a file does.
constexpr int kFolderFlags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;
// The entries of "feedbackMedia" that name an upload; anything else in it is not read.
constexpr const char* kMediaKinds[] = {"image", "video", "audio", "file"};

std::string errorText(int code) { return std::strerror(code); }

// "BUG_REPORT" -> "bug_report": a folder-name word from the record's kind.
std::string kindWord(const base::Value& record) {
    std::string word;
    // Characters other than letters, digits, '_' and '-' are dropped: "Bug Report!" gives
    // "bugreport", and a kind with none left gives "record".
    for (char c : base::textOr(record, "feedbackType")) {
        if (std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-') {
            word += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        }
    }
    return word.empty() ? "record" : word;
}

// The process that wrote an incoming item ("<pid>-<n>..."), alive or not.
bool writerIsAlive(const std::string& name) {
    // strtol reads only the leading digits, so "1234-…" gives 1234; a name without them gives 0
    // and counts as dead. kill with signal 0 only tests for the process, and EPERM means it exists
    // under another user.
    const long pid = std::strtol(name.c_str(), nullptr, 10);
    return pid > 0 && (::kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM);
}

// The first free name for `name` among those taken: "a.jpg", then "a-2.jpg", "a-3.jpg", ...
std::string unusedName(const std::string& name, std::set<std::string>& taken) {
    std::string candidate = name;
    const fs::path path(name);
    for (int number = 2; taken.contains(candidate); ++number) {
        // The number goes between stem and extension, so "a.tar.gz" becomes "a.tar-2.gz".
        candidate = path.stem().string() + "-" + std::to_string(number) + path.extension().string();
    }
    taken.insert(candidate);
    return candidate;
}

// The storage key of an upload's address ("http://host/storage/P1/2.0/a.jpg"); none for any other text.
std::optional<std::string> uploadKeyOf(const std::string& text) {
    auto address = base::URL::parse(text);
    if (!address || !address->path().starts_with(kStoragePathPrefix)) {
        return std::nullopt;
    }
    // The path after "/storage/" is percent-decoded and normalized, so an address with a ".."
    // segment gives none.
    return RecordStore::keyFromEncodedPath(std::string_view(address->path()).substr(std::string_view(kStoragePathPrefix).size()));
}

// Closes the descriptor when it goes out of scope.
struct Descriptor {
    int fd;
    explicit Descriptor(int value) : fd(value) {}
    ~Descriptor() {
        if (fd >= 0) {
            ::close(fd);
        }
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
};

// The names in an open folder, without "." and "..".
std::vector<std::string> namesIn(int folder) {
    std::vector<std::string> names;
    // The folder is reopened as "." because fdopendir takes over the descriptor it is given, and
    // closedir then closes that copy, not the caller's.
    const int fd = ::openat(folder, ".", kFolderFlags);
    DIR* listing = fd >= 0 ? ::fdopendir(fd) : nullptr;
    if (!listing) {
        if (fd >= 0) {
            ::close(fd);
        }
        return names;
    }
    while (const dirent* entry = ::readdir(listing)) {
        const std::string_view name = entry->d_name;
        if (name != "." && name != "..") {
            names.emplace_back(name);
        }
    }
    ::closedir(listing);
    return names;
}

// Removes a file, or a folder and all it holds, without following a link.
void removeItem(int folder, const std::string& name) {
    // Unlinking a folder fails with EISDIR or EPERM, depending on the system; any other failure,
    // ENOENT included, ends here silently.
    if (::unlinkat(folder, name.c_str(), 0) == 0 || (errno != EISDIR && errno != EPERM)) {
        return;
    }
    // The folder is opened without following a link, emptied child by child, then removed.
    const Descriptor inside(::openat(folder, name.c_str(), kFolderFlags));
    if (inside.fd >= 0) {
        for (const std::string& child : namesIn(inside.fd)) {
            removeItem(inside.fd, child);
        }
    }
    ::unlinkat(folder, name.c_str(), AT_REMOVEDIR);
}

// Writes all the bytes; false, with the reason, on the first failure.
bool writeAll(int fd, const char* data, std::size_t length, int* code) {
    while (length > 0) {
        const ssize_t written = ::write(fd, data, length);
        if (written < 0 && errno == EINTR) {
            continue;
        }
        if (written <= 0) {
            *code = written < 0 ? errno : ENOSPC;
            return false;
        }
        data += written;
        length -= static_cast<std::size_t>(written);
    }
    return true;
}

// A new file in the folder holding the text, on disk before this returns; nothing is left of it on failure.
bool writeNewFile(int folder, const std::string& name, const std::string& text, std::string* error) {
    // O_EXCL fails when anything, a link included, already has the name, so only a file made by
    // this call is ever written.
    const int fd = ::openat(folder, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, kFileMode);
    if (fd < 0) {
        *error = errorText(errno);
        return false;
    }
    int code = 0;
    // The comma expression keeps fsync's errno in code before returning false.
    const bool written = writeAll(fd, text.data(), text.size(), &code) && (::fsync(fd) == 0 || ((code = errno), false));
    ::close(fd);
    if (!written) {
        ::unlinkat(folder, name.c_str(), 0);
        *error = errorText(code);
    }
    return written;
}

// The whole of a regular file in the folder, read without following a link.
std::optional<std::string> readFile(int folder, const std::string& name) {
    // O_NONBLOCK keeps the open from waiting on a FIFO put at the name, so fstat can reject it as
    // not a regular file.
    const Descriptor file(::openat(folder, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    struct stat status {};
    if (file.fd < 0 || ::fstat(file.fd, &status) != 0 || !S_ISREG(status.st_mode)) {
        return std::nullopt;
    }
    std::string text;
    char chunk[65536];
    for (;;) {
        const ssize_t got = ::read(file.fd, chunk, sizeof chunk);
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got < 0) {
            return std::nullopt;
        }
        if (got == 0) {
            return text;
        }
        text.append(chunk, static_cast<std::size_t>(got));
    }
}

// An open item of ours made private; false, with the reason, when it is another user's or cannot be changed.
bool makePrivate(int fd, mode_t mode, std::string* reason) {
    struct stat status {};
    if (::fstat(fd, &status) != 0) {
        *reason = errorText(errno);
        return false;
    }
    if (status.st_uid != ::geteuid()) {
        *reason = "it belongs to another user";
        return false;
    }
    // The mask 07777 takes in the setuid, setgid and sticky bits too; fchmod runs only when the
    // mode differs.
    if ((status.st_mode & 07777) != mode && ::fchmod(fd, mode) != 0) {
        *reason = "it cannot be made private: " + errorText(errno);
        return false;
    }
    return true;
}

// A folder below `parent`, made when missing and opened without following a link; -1 with the reason otherwise.
int openFolder(int parent, const std::string& name, bool create, std::string* reason) {
    // An existing name is accepted here; the open below decides whether it is a usable folder.
    if (create && ::mkdirat(parent, name.c_str(), kFolderMode) != 0 && errno != EEXIST) {
        *reason = errorText(errno);
        return -1;
    }
    const int fd = ::openat(parent, name.c_str(), kFolderFlags);
    if (fd < 0) {
        *reason = errno == ELOOP || errno == ENOTDIR ? "it is not a folder (a link or a file lies in its place)"
                                                     : errorText(errno);
    }
    return fd;
}

}  // namespace

RecordStore::~RecordStore() {
    closeFolders();
}

void RecordStore::closeFolders() {
    // Each descriptor is reset to -1, so open() can run again and the destructor does not close
    // twice.
    for (int* fd : {&root_, &folders_[0], &folders_[1], &folders_[2], &folders_[3], &folders_[4]}) {
        if (*fd >= 0) {
            ::close(*fd);
            *fd = -1;
        }
    }
}

bool RecordStore::open(const std::string& folder, std::string* error) {
    closeFolders();
    folder_ = folder;
    std::string reason;
    std::error_code ignored;
    // Errors making the parents are ignored; the mkdir below reports the failure that matters.
    if (const fs::path parent = fs::path(folder).parent_path(); !parent.empty()) {
        fs::create_directories(parent, ignored);
    }
    if (::mkdir(folder.c_str(), kFolderMode) != 0 && errno != EEXIST) {
        *error = "Cannot create the store folder \"" + folder + "\": " + errorText(errno);
        return false;
    }
    // The root may be reached through a link its owner made; what lies below it may not.
    root_ = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (root_ < 0 || !makePrivate(root_, kFolderMode, &reason)) {
        *error = "Cannot use \"" + folder + "\" as the store folder: " + (root_ < 0 ? errorText(errno) : reason) +
                 ". Give a folder of your own with --store.";
        return false;
    }
    // Each of the five working folders is made if missing and must belong to this user, or open
    // fails.
    for (int which = 0; which < folderCount; ++which) {
        const std::string path = (fs::path(folder) / kFolderNames[which]).string();
        folders_[which] = openFolder(root_, kFolderNames[which], true, &reason);
        if (folders_[which] < 0 || !makePrivate(folders_[which], kFolderMode, &reason)) {
            *error = "Cannot use the store folder \"" + path + "\": " + reason + ". Remove it, or give another store.";
            return false;
        }
    }
    // The files written in place, not made new each time, are checked and made private too.
    const std::pair<int, const char*> files[] = {{root_, kNumbersLock}, {folders_[logger], kLogFile}};
    for (const auto& [parent, name] : files) {
        const Descriptor file(::openat(parent, name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
        if (file.fd < 0 && errno == ENOENT) {
            continue;
        }
        struct stat status {};
        if (file.fd >= 0 && ::fstat(file.fd, &status) == 0 && !S_ISREG(status.st_mode)) {
            reason = "it is not a plain file";
        }
        if (file.fd < 0 || !S_ISREG(status.st_mode) || !makePrivate(file.fd, kFileMode, &reason)) {
            if (file.fd < 0) {
                reason = errno == ELOOP ? "it is a link" : errorText(errno);
            }
            *error = "Cannot use the store file \"" + (fs::path(folder) / (parent == root_ ? "" : "logger") / name).string() +
                     "\": " + reason + ". Remove it, or give another store.";
            return false;
        }
    }
    // Runs last, once the incoming folder is open and checked.
    removeAbandonedIncoming();
    return true;
}

void RecordStore::removeAbandonedIncoming() {
    for (const std::string& name : namesIn(folders_[incoming])) {
        // Record drafts and answer drafts carry the same "<pid>-" prefix, so a crash in any save
        // is cleared at the next open.
        if (!writerIsAlive(name)) {
            removeItem(folders_[incoming], name);
        }
    }
}

// For example, "/P1//2.0/a.jpg" gives "P1/2.0/a.jpg", while "P1/../x", "" and "///" give none.
std::optional<std::string> RecordStore::normalizeKey(std::string_view key) {
    std::string normalized;
    while (!key.empty()) {
        auto slash = key.find('/');
        auto segment = key.substr(0, slash);
        key = slash == std::string_view::npos ? std::string_view() : key.substr(slash + 1);
        if (segment.empty()) {
            continue;
        }
        bool unsafe = segment == "." || segment == ".." || std::ranges::any_of(segment, [](char c) {
                          return static_cast<unsigned char>(c) < 0x20 || c == 0x7F || c == '\\';
                      });
        if (unsafe) {
            return std::nullopt;
        }
        normalized += normalized.empty() ? "" : "/";
        normalized += segment;
    }
    if (normalized.empty()) {
        return std::nullopt;
    }
    return normalized;
}

std::optional<std::string> RecordStore::keyFromEncodedPath(std::string_view encoded) {
    auto decoded = base::percentDecode(encoded);
    return decoded ? normalizeKey(*decoded) : std::nullopt;
}

std::string RecordStore::encodedKey(const std::string& key) { return base::percentEncode(key, "/"); }

std::string RecordStore::incomingName() const {
    // The process id tells a dead writer's leftovers; the UUID keeps two stores of one process apart.
    return std::to_string(::getpid()) + "-" + base::UUID().uuidString();
}

std::unique_ptr<IncomingFile> RecordStore::createIncomingFile(std::string* error) {
    std::string name = incomingName();
    const int fd = ::openat(folders_[incoming], name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                            kFileMode);
    if (fd < 0) {
        *error = "Cannot receive the upload: " + errorText(errno);
        return nullptr;
    }
    // The descriptor and name go to the IncomingFile; commitUpload later syncs it and renames it
    // under a key.
    return std::make_unique<IncomingFile>(folders_[incoming], std::move(name), fd);
}

std::pair<int, std::string> RecordStore::uploadFolder(const std::string& key, bool create, std::string* error) const {
    const fs::path path(key);
    // A duplicate is taken because each step below closes the folder it came from; the caller
    // closes the one returned.
    int folder = ::dup(folders_[uploads]);
    for (const auto& segment : path.parent_path()) {
        // Once a step fails, folder stays -1 and the remaining segments are skipped. Key
        // "P1/2.0/a.jpg" opens "P1", then "2.0", and returns that folder with "a.jpg".
        if (folder < 0 || segment.empty() || segment == "/") {
            continue;
        }
        std::string reason;
        const int inside = openFolder(folder, segment.string(), create, &reason);
        ::close(folder);
        folder = inside;
        if (folder < 0 && error) {
            *error = "the folder \"" + segment.string() + "\": " + reason;
        }
    }
    return {folder, path.filename().string()};
}

bool RecordStore::isStored(const std::string& key) const {
    const auto [folder, name] = uploadFolder(key, false, nullptr);
    const Descriptor held(folder);
    struct stat status {};
    // Any kind of entry counts, and a link is seen as itself, not followed.
    return folder >= 0 && ::fstatat(folder, name.c_str(), &status, AT_SYMLINK_NOFOLLOW) == 0;
}

int RecordStore::openUpload(const std::string& key) const {
    const auto [folder, name] = uploadFolder(key, false, nullptr);
    const Descriptor held(folder);
    // The caller owns and must close the returned descriptor; a link at the name is refused.
    return folder < 0 ? -1 : ::openat(folder, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
}

bool RecordStore::commitUpload(IncomingFile& file, const std::string& key, std::string* error) {
    std::string reason;
    // The bytes are synced before the rename makes them visible under the key.
    if (!file.sync()) {
        *error = file.failure();
        return false;
    }
    const auto [folder, name] = uploadFolder(key, true, &reason);
    const Descriptor held(folder);
    struct stat status {};
    // A folder at the target name is refused with EISDIR.
    if (folder >= 0 && ::fstatat(folder, name.c_str(), &status, AT_SYMLINK_NOFOLLOW) == 0 && S_ISDIR(status.st_mode)) {
        reason = errorText(EISDIR);
    } else if (folder >= 0 && ::renameat(file.folder(), file.name().c_str(), folder, name.c_str()) != 0) {
        reason = errorText(errno);
    } else if (folder >= 0) {
        file.markMoved();
        ::fsync(folder);
        return true;
    }
    *error = "Cannot store the upload \"" + key + "\": " + reason;
    return false;
}

bool RecordStore::copyMedia(const std::string& key, int mediaFolder, const std::string& name, std::string* error) const {
    const auto [folder, uploadName] = uploadFolder(key, false, nullptr);
    const Descriptor held(folder);
    // A hard link shares the upload's bytes (uploads are replaced by a rename, never rewritten, so the record keeps
    // what it named); a copy where the file system cannot link.
    if (::linkat(folder, uploadName.c_str(), mediaFolder, name.c_str(), 0) == 0) {
        return true;
    }
    const Descriptor from(::openat(folder, uploadName.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
    const Descriptor to(::openat(mediaFolder, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, kFileMode));
    // code takes the errno of whichever open failed.
    int code = from.fd < 0 || to.fd < 0 ? errno : 0;
    char chunk[65536];
    // got starts at 1 to enter the loop, which ends at end of file (0) or on the first error;
    // EINTR leaves code at 0 and retries the read.
    for (ssize_t got = 1; code == 0 && got != 0;) {
        got = ::read(from.fd, chunk, sizeof chunk);
        if (got < 0 && errno != EINTR) {
            code = errno;
        } else if (got > 0) {
            writeAll(to.fd, chunk, static_cast<std::size_t>(got), &code);
        }
    }
    // On failure the partly copied file is left behind; saveRecord removes the whole draft.
    if (code == 0 && ::fsync(to.fd) != 0) {
        code = errno;
    }
    if (code != 0) {
        *error = "Cannot copy the upload \"" + key + "\" into the record: " + errorText(code);
    }
    return code == 0;
}

std::optional<std::string> RecordStore::saveRecord(const base::Value& record, std::string* error) {
    // The draft lies under "incoming" with a "<pid>-<uuid>.record" name, so an interrupted save is
    // removed at the next open.
    const std::string draft = incomingName() + ".record";
    const int drafts = folders_[incoming];
    auto text = base::writeJSON(record, true);
    if (!text) {
        *error = "Cannot write the record: it cannot be written as JSON";
        return std::nullopt;
    }
    std::string reason;
    // mkdirat must make the folder itself; an existing name gives -1 rather than reusing what is
    // there.
    const Descriptor folder(::mkdirat(drafts, draft.c_str(), kFolderMode) == 0 ? openFolder(drafts, draft, false, &reason)
                                                                                : -1);
    const Descriptor media(folder.fd >= 0 ? openFolder(folder.fd, kMediaFolder, true, &reason) : -1);
    if (folder.fd < 0 || media.fd < 0 || !writeNewFile(folder.fd, kRecordFile, *text + "\n", &reason)) {
        removeItem(drafts, draft);
        *error = "Cannot write the record: " + (reason.empty() ? errorText(errno) : reason);
        return std::nullopt;
    }
    std::set<std::string> taken;
    std::set<std::string> keys;
    const base::Value mediaNamed = base::dictOr(record, "feedbackMedia");
    // Uploads are linked in the order image, video, audio, file. taken keeps media names apart, so
    // "P1/a.jpg" and "P2/a.jpg" become "a.jpg" and "a-2.jpg".
    for (const char* kind : kMediaKinds) {
        auto key = uploadKeyOf(base::textOr(mediaNamed, kind));
        // Each upload once, however many times the record names it.
        if (!key || !keys.insert(*key).second || !isStored(*key)) {
            continue;
        }
        if (!copyMedia(*key, media.fd, unusedName(fs::path(*key).filename().string(), taken), error)) {
            removeItem(drafts, draft);
            return std::nullopt;
        }
    }
    ::fsync(media.fd);
    ::fsync(folder.fd);
    // The result is named from the record's kind, for example "0003-bug_report", with no suffix.
    auto published = publish(draft, records, kindWord(record), "", error);
    if (!published) {
        removeItem(drafts, draft);
    }
    return published;
}

std::optional<StoredRecord> RecordStore::readRecord(const std::string& name) const {
    std::string reason;
    const Descriptor folder(openFolder(folders_[records], name, false, &reason));
    auto text = folder.fd >= 0 ? readFile(folder.fd, kRecordFile) : std::nullopt;
    auto record = text ? base::parseJSON(*text) : std::nullopt;
    if (!record) {
        return std::nullopt;
    }
    // The paths returned are built from the store's folder name, not read back from the
    // descriptors.
    const fs::path path = fs::path(folder_) / kFolderNames[records] / name;
    StoredRecord stored{path.string(), std::move(*record), {}};
    const Descriptor media(openFolder(folder.fd, kMediaFolder, false, &reason));
    std::vector<std::string> names = media.fd >= 0 ? namesIn(media.fd) : std::vector<std::string>();
    // Sorting gives a stable order; the folder lists names in no set order.
    std::ranges::sort(names);
    for (const auto& file : names) {
        stored.mediaFiles.push_back((path / kMediaFolder / file).string());
    }
    return stored;
}

std::optional<std::string> RecordStore::publish(const std::string& finished, Folder into, std::string_view kind,
                                                std::string_view suffix, std::string* error) {
    // A lock of its own for each call: it holds between two threads of this process as between two processes.
    const Descriptor lock(::openat(root_, kNumbersLock, O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, kFileMode));
    if (lock.fd < 0 || ::flock(lock.fd, LOCK_EX) != 0) {
        *error = "Cannot number what is stored: the lock file \"" + (fs::path(folder_) / kNumbersLock).string() +
                 "\": " + errorText(errno);
        return std::nullopt;
    }
    int highest = 0;
    for (const std::string& name : namesIn(folders_[into])) {
        // atoi reads the leading number: "0007-bug_report" gives 7, and a name without leading
        // digits gives 0.
        highest = std::max(highest, std::atoi(name.c_str()));
    }
    // Starts above the highest number found and moves on only while the name is taken.
    for (int number = highest + 1;; ++number) {
        char digits[16];
        // "%04d" pads to four digits: 12 gives "0012", while 12345 stays "12345".
        std::snprintf(digits, sizeof digits, "%04d", number);
        const std::string target = std::string(digits) + "-" + std::string(kind) + std::string(suffix);
        // RENAME_NOREPLACE fails with EEXIST instead of overwriting an item that already has the
        // target name.
        if (::renameat2(folders_[incoming], finished.c_str(), folders_[into], target.c_str(), RENAME_NOREPLACE) == 0) {
            ::fsync(folders_[into]);
            return target;
        }
        if (errno != EEXIST) {
            *error = "Cannot store \"" + (fs::path(folder_) / kFolderNames[into] / target).string() + "\": " +
                     errorText(errno);
            return std::nullopt;
        }
    }
}

bool RecordStore::appendLogLines(const std::string& lines, std::string* error) {
    // O_APPEND makes each write land at the current end of the file.
    const Descriptor file(::openat(folders_[logger], kLogFile, O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_CLOEXEC,
                                   kFileMode));
    struct stat status {};
    int code = file.fd < 0 ? errno : 0;
    // Appenders take turns, so that a failed append can be cut back to where it started without cutting another's.
    if (code == 0 && (::flock(file.fd, LOCK_EX) != 0 || ::fstat(file.fd, &status) != 0)) {
        code = errno;
    }
    if (code == 0 && !S_ISREG(status.st_mode)) {
        // Anything but a regular file is refused with EINVAL.
        code = EINVAL;
    }
    if (code == 0 && !writeAll(file.fd, lines.data(), lines.size(), &code)) {
        // A full disk: no half line stays behind.
        [[maybe_unused]] int cut = ::ftruncate(file.fd, status.st_size);
    }
    if (code != 0) {
        *error = "Cannot write the log entries to \"" + (fs::path(folder_) / "logger" / kLogFile).string() +
                 "\": " + errorText(code);
    }
    return code == 0;
}

std::optional<std::string> RecordStore::saveSurveyAnswers(const base::Value& answers, std::string* error) {
    // The draft is a "<pid>-<uuid>.json" file under "incoming"; it is published as
    // "NNNN-answers.json".
    const std::string draft = incomingName() + ".json";
    auto text = base::writeJSON(answers, true);
    // Preset for the case where writeJSON fails; writeNewFile replaces it with its own reason.
    std::string reason = "they cannot be written as JSON";
    if (!text || !writeNewFile(folders_[incoming], draft, *text + "\n", &reason)) {
        *error = "Cannot write the survey answers: " + reason;
        return std::nullopt;
    }
    auto published = publish(draft, survey, "answers", ".json", error);
    if (!published) {
        ::unlinkat(folders_[incoming], draft.c_str(), 0);
    }
    return published;
}

std::optional<base::Value> RecordStore::readSurveyAnswers(const std::string& name) const {
    // The name is read from the survey folder without following a link; a non-regular file, a read
    // error or invalid JSON gives none.
    auto text = readFile(folders_[survey], name);
    return text ? base::parseJSON(*text) : std::nullopt;
}

}  // namespace velk::devserver
