#include "devserver/RecordStore.hpp"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <set>

#include <velk/base/FileLock.hpp>
#include <velk/base/FileManager.hpp>
#include <velk/base/Text.hpp>
#include <velk/base/URL.hpp>
#include <velk/base/UUID.hpp>

namespace velk::devserver {
namespace fs = std::filesystem;
namespace {

constexpr const char* kStoragePathPrefix = "/storage/";
constexpr const char* kMediaFolder = "media";
// The entries of "feedbackMedia" that name an upload; anything else in it is not read.
constexpr const char* kMediaKinds[] = {"image", "video", "audio", "file"};

// "BUG_REPORT" -> "bug_report": a folder-name word from the record's kind.
std::string kindWord(const base::Value& record) {
    std::string word;
    for (char c : base::textOr(record, "feedbackType")) {
        if (std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-') {
            word += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        }
    }
    return word.empty() ? "record" : word;
}

// Makes what was written (a file's bytes, a rename in a folder) survive a crash of the machine.
void sync(const fs::path& path) {
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

// The process that wrote an incoming item ("<pid>-<n>..."), alive or not.
bool writerIsAlive(const std::string& name) {
    const long pid = std::strtol(name.c_str(), nullptr, 10);
    return pid > 0 && (::kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM);
}

// The first free name for `name` among those taken: "a.jpg", then "a-2.jpg", "a-3.jpg", ...
std::string unusedName(const std::string& name, std::set<std::string>& taken) {
    std::string candidate = name;
    const fs::path path(name);
    for (int number = 2; taken.contains(candidate); ++number) {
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
    return RecordStore::keyFromEncodedPath(std::string_view(address->path()).substr(std::string_view(kStoragePathPrefix).size()));
}

// A hard link shares the upload's bytes (uploads are replaced by a rename, never rewritten, so the record keeps
// what it named); a copy where the file system cannot link.
bool linkOrCopy(const fs::path& from, const fs::path& to) {
    std::error_code code;
    fs::create_hard_link(from, to, code);
    if (!code) {
        return true;
    }
    if (!fs::copy_file(from, to, code)) {
        return false;
    }
    sync(to);
    return true;
}

}  // namespace

bool RecordStore::open(const std::string& folder, std::string* error) {
    folder_ = folder;
    auto& files = base::FileManager::defaultManager();
    for (const char* sub : {"records", "uploads", "incoming", "logger", "survey"}) {
        const std::string path = (fs::path(folder) / sub).string();
        base::Error failure;
        if (!files.createDirectory(path, true, &failure)) {
            *error = "Cannot create the store folder \"" + path + "\": " + failure.description;
            return false;
        }
        // A store made before folders were private is closed too; what lies below is reached only through these.
        ::chmod(path.c_str(), base::FileManager::kPrivateFolderMode);
    }
    removeAbandonedIncoming();
    return true;
}

void RecordStore::removeAbandonedIncoming() {
    auto& files = base::FileManager::defaultManager();
    const std::string incoming = (fs::path(folder_) / "incoming").string();
    for (const std::string& name : files.contentsOfDirectory(incoming)) {
        if (!writerIsAlive(name)) {
            files.removeItem((fs::path(incoming) / name).string());
        }
    }
}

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

std::string RecordStore::incomingPath() {
    // The process id tells a dead writer's leftovers; the UUID keeps two stores of one process apart.
    return (fs::path(folder_) / "incoming" / (std::to_string(::getpid()) + "-" + base::UUID().uuidString())).string();
}

std::string RecordStore::createIncomingFile() {
    std::string path = incomingPath();
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, base::FileManager::kPrivateFileMode);
    if (fd >= 0) {
        ::close(fd);
    }
    return path;
}

std::string RecordStore::uploadPath(const std::string& key) const {
    return (fs::path(folder_) / "uploads" / key).string();
}

bool RecordStore::isStored(const std::string& key) const {
    std::error_code ignored;
    return fs::exists(fs::symlink_status(uploadPath(key), ignored));
}

bool RecordStore::commitUpload(const std::string& incoming, const std::string& key, std::string* error) {
    fs::path target = uploadPath(key);
    std::error_code code;
    sync(incoming);
    std::error_code ignored;
    base::Error failure;
    if (!base::FileManager::defaultManager().createDirectory(target.parent_path().string(), true, &failure)) {
        fs::remove(incoming, ignored);
        *error = "Cannot store the upload \"" + key + "\": " + failure.description;
        return false;
    }
    if (!code && fs::is_directory(target, ignored)) {
        code = std::make_error_code(std::errc::is_a_directory);
    }
    if (!code) {
        fs::rename(incoming, target, code);
    }
    if (code) {
        fs::remove(incoming, ignored);
        *error = "Cannot store the upload \"" + key + "\": " + code.message();
        return false;
    }
    sync(target.parent_path());
    return true;
}

std::optional<StoredRecord> RecordStore::saveRecord(const base::Value& record, std::string* error) {
    auto& files = base::FileManager::defaultManager();
    const fs::path draft = incomingPath() + ".record";
    const fs::path mediaFolder = draft / kMediaFolder;
    auto text = base::writeJSON(record, true);
    base::Error failure;
    if (!text || !files.createDirectory(mediaFolder.string(), true, &failure) ||
        !files.write((draft / "record.json").string(), *text + "\n", &failure)) {
        files.removeItem(draft.string());
        *error = "Cannot write the record: " + (text ? failure.description : "it cannot be written as JSON");
        return std::nullopt;
    }
    std::vector<std::string> copied;
    std::set<std::string> taken;
    std::set<std::string> keys;
    const base::Value media = base::dictOr(record, "feedbackMedia");
    for (const char* kind : kMediaKinds) {
        auto key = uploadKeyOf(base::textOr(media, kind));
        std::error_code code;
        // Each upload once, however many times the record names it.
        if (!key || !keys.insert(*key).second || !fs::is_regular_file(uploadPath(*key), code)) {
            continue;
        }
        const std::string name = unusedName(fs::path(*key).filename().string(), taken);
        if (linkOrCopy(uploadPath(*key), mediaFolder / name)) {
            copied.push_back(name);
        }
    }
    sync(mediaFolder);
    sync(draft);
    auto published = publish(draft.string(), "records", kindWord(record), "", error);
    if (!published) {
        files.removeItem(draft.string());
        return std::nullopt;
    }
    StoredRecord stored{*published, record, {}};
    for (const auto& name : copied) {
        stored.mediaFiles.push_back((fs::path(*published) / kMediaFolder / name).string());
    }
    return stored;
}

std::optional<std::string> RecordStore::publish(const std::string& finished, const std::string& subfolder,
                                                std::string_view kind, std::string_view suffix, std::string* error) {
    const fs::path into = fs::path(folder_) / subfolder;
    base::Error failure;
    const base::FileLock lock((fs::path(folder_) / ".numbers.lock").string(), &failure);
    if (!lock.locked()) {
        *error = failure.description;
        return std::nullopt;
    }
    int highest = 0;
    for (const std::string& name : base::FileManager::defaultManager().contentsOfDirectory(into.string())) {
        highest = std::max(highest, std::atoi(name.c_str()));
    }
    char number[16];
    std::snprintf(number, sizeof number, "%04d", highest + 1);
    const fs::path target = into / (std::string(number) + "-" + std::string(kind) + std::string(suffix));
    std::error_code code;
    fs::rename(finished, target, code);
    if (code) {
        *error = "Cannot store \"" + target.string() + "\": " + code.message();
        return std::nullopt;
    }
    sync(into);
    return target.string();
}

void RecordStore::appendLogLines(const std::string& lines) {
    // One write in append mode: lines from several servers never interleave.
    const fs::path file = fs::path(folder_) / "logger" / "entries.jsonl";
    int fd = ::open(file.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, base::FileManager::kPrivateFileMode);
    if (fd >= 0) {
        [[maybe_unused]] ssize_t written = ::write(fd, lines.data(), lines.size());
        ::close(fd);
    }
}

std::optional<std::string> RecordStore::saveSurveyAnswers(const base::Value& answers, std::string* error) {
    const std::string draft = incomingPath() + ".json";
    auto text = base::writeJSON(answers, true);
    base::Error failure;
    if (!text || !base::FileManager::defaultManager().write(draft, *text + "\n", &failure)) {
        *error = "Cannot write the survey answers: " + (text ? failure.description : "they cannot be written as JSON");
        return std::nullopt;
    }
    auto published = publish(draft, "survey", "answers", ".json", error);
    if (!published) {
        base::FileManager::defaultManager().removeItem(draft);
    }
    return published;
}

}  // namespace velk::devserver
