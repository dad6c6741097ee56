/*
 * Keeps a JSON object of settings in memory, mirrored to a file that is guarded by a lock file
 * next to it. The constructor removes temporary files a dead writer left behind, then loads the
 * file. Each change takes the lock, reads the file again, applies the change and writes the file,
 * so changes made through the same lock file since the last read are kept. standard() creates a
 * shared instance on first use, and setStandardPath adds a newer one that later standard() calls
 * return.
 */
#include <velk/base/UserDefaults.hpp>

#include <filesystem>
#include <vector>

#include <velk/base/Console.hpp>
#include <velk/base/Directories.hpp>
#include <velk/base/FileLock.hpp>
#include <velk/base/FileManager.hpp>
#include <velk/base/Text.hpp>

namespace velk::base {

namespace {

// FileManager::write's temporary files end in "." and six random characters.
constexpr std::size_t kTemporarySuffixLength = 6;

struct StandardDefaults {
    std::mutex mutex;
    // Replaced instances are kept, so references handed out earlier stay valid.
    std::vector<std::unique_ptr<UserDefaults>> instances;
};

StandardDefaults& standardDefaults() {
    static StandardDefaults state;
    return state;
}

}  // namespace

UserDefaults& UserDefaults::standard() {
    auto& state = standardDefaults();
    std::lock_guard lock(state.mutex);
    // The default goes in the XDG config folder. It is built only when no instance exists, so a
    // path set earlier with setStandardPath takes its place.
    if (state.instances.empty()) {
        state.instances.push_back(
            std::make_unique<UserDefaults>(applicationDirectory("XDG_CONFIG_HOME", ".config") + "/defaults.json"));
    }
    return *state.instances.back();
}

void UserDefaults::setStandardPath(std::string path) {
    auto& state = standardDefaults();
    std::lock_guard lock(state.mutex);
    state.instances.push_back(std::make_unique<UserDefaults>(std::move(path)));
}

UserDefaults::UserDefaults(std::string path) : path_(absolutePath(path)) {
    std::lock_guard guard(mutex_);
    const std::string folder = std::filesystem::path(path_).parent_path().string();
    // Nothing is created here. The folder is made on the first update.
    if (!FileManager::defaultManager().fileExists(folder.empty() ? "." : folder)) return;  // no folder: no settings
    Error error;
    const FileLock lock(lockPath(), &error);
    // Reading goes on without the lock, but the clean-up of temporary files below runs only while
    // the lock is held.
    if (!lock.locked()) {
        console().error("UserDefaults: reading " + path_ + " without its lock: " + error.description);
    }
    // Temporary files of a writer that died; no live writer has one while the lock is held.
    const std::string prefix = "." + std::filesystem::path(path_).filename().string() + ".";
    auto& files = FileManager::defaultManager();
    for (const std::string& name : files.contentsOfDirectory(folder.empty() ? "." : folder)) {
        // For "defaults.json", only a name like ".defaults.json." followed by exactly six
        // characters matches.
        if (lock.locked() && startsWith(name, prefix) && name.size() == prefix.size() + kTemporarySuffixLength) {
            files.removeItem((std::filesystem::path(folder) / name).string());
        }
    }
    values_ = readFile();
}

std::string UserDefaults::lockPath() const {
    const std::filesystem::path file(path_);
    // "/c/defaults.json" gives "/c/.defaults.json.lock".
    return (file.parent_path() / ("." + file.filename().string() + ".lock")).string();
}

Value UserDefaults::readFile() {
    auto& files = FileManager::defaultManager();
    Error error;
    auto bytes = files.contents(path_, &error);
    // A missing or unreadable file gives an empty object.
    if (!bytes) return Value::object();  // no file yet: no settings
    auto parsed = parseJSON(*bytes, &error);
    if (parsed && parsed->is_object()) return std::move(*parsed);
    const std::string reason = parsed ? std::string("the top level is not an object") : error.description;
    // Kept for a person to look at; the first free name of "<file>.unreadable", "<file>.unreadable-2", ...
    std::string aside = path_ + ".unreadable";
    // Tries ".unreadable", then "-2" up to "-100". The loop stops once a move succeeds or the file
    // is no longer there. If every move fails, the message says the file was left in place.
    for (int attempt = 2; !files.moveItem(path_, aside, &error) && files.fileExists(path_) && attempt <= 100; ++attempt) {
        aside = path_ + ".unreadable-" + std::to_string(attempt);
    }
    console().error("UserDefaults: the settings file " + path_ + " could not be read (" + reason + "); " +
                    (files.fileExists(path_) ? "it is left in place" : "it was moved to " + aside) +
                    " and the settings start empty");
    return Value::object();
}

std::optional<Value> UserDefaults::value(const std::string& key) const {
    std::lock_guard lock(mutex_);
    auto found = values_.find(key);
    if (found == values_.end()) return std::nullopt;
    // Returns a copy, so the caller holds nothing inside values_ while another thread updates it.
    return *found;
}

bool UserDefaults::set(const std::string& key, Value value) {
    Error error;
    Value entry = Value::object();
    entry[key] = std::move(value);
    // Checked alone first, so a value that cannot be written never reaches the stored settings.
    if (!writeJSON(entry, false, &error)) {
        console().error("UserDefaults: refused the value for \"" + key + "\": " + error.description);
        return false;
    }
    return update([&](Value& values) {
        values[key] = entry[key];
        return true;
    });
}

void UserDefaults::remove(const std::string& key) {
    // A key that is not there makes the change return false, so nothing is written; memory is
    // still refreshed from the file.
    update([&](Value& values) { return values.erase(key) > 0; });
}

bool UserDefaults::update(const std::function<bool(Value&)>& change) {
    // Order: mutex_ first, then the file lock, as in the constructor.
    std::lock_guard guard(mutex_);
    Error error;
    auto& files = FileManager::defaultManager();
    const std::string folder = std::filesystem::path(path_).parent_path().string();
    if (!folder.empty() && !files.createDirectory(folder, true, &error)) {
        console().error("UserDefaults: could not save " + path_ + ": " + error.description);
        return false;
    }
    const FileLock lock(lockPath(), &error);
    if (!lock.locked()) {
        console().error("UserDefaults: could not save " + path_ + ": " + error.description);
        return false;
    }
    // Reading again under the lock keeps other writers' changes; this change is applied on top of
    // them.
    Value values = readFile();
    // False means nothing changed: memory takes the file's state, nothing is written, and the call
    // still succeeds.
    if (!change(values)) {
        values_ = std::move(values);
        return true;
    }
    auto text = writeJSON(values, true, &error);
    // The write goes through the temporary files the constructor clears up.
    if (!text || !files.write(path_, *text, &error)) {
        // Memory stays as the file is when the file could not be replaced.
        console().error("UserDefaults: could not save " + path_ + ": " + error.description);
        return false;
    }
    values_ = std::move(values);
    return true;
}

}  // namespace velk::base
