#include <velk/base/UserDefaults.hpp>

#include <filesystem>
#include <vector>

#include <velk/base/Console.hpp>
#include <velk/base/Directories.hpp>
#include <velk/base/FileManager.hpp>

namespace velk::base {

namespace {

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

UserDefaults::UserDefaults(std::string path) : path_(std::move(path)) {
    Error error;
    auto bytes = FileManager::defaultManager().contents(path_, &error);
    if (!bytes) return;  // no file yet: no settings
    auto parsed = parseJSON(*bytes, &error);
    if (parsed && parsed->is_object()) {
        values_ = std::move(*parsed);
    } else {
        console().print("UserDefaults: ignoring unreadable settings file " + path_ + ": " +
                        (parsed ? std::string("the top level is not an object") : error.description));
    }
}

std::optional<Value> UserDefaults::value(const std::string& key) const {
    std::lock_guard lock(mutex_);
    auto found = values_.find(key);
    if (found == values_.end()) return std::nullopt;
    return *found;
}

bool UserDefaults::set(const std::string& key, Value value) {
    Error error;
    Value entry = Value::object();
    entry[key] = std::move(value);
    // Checked alone first, so a value that cannot be written never reaches the stored settings.
    if (!writeJSON(entry, false, &error)) {
        console().print("UserDefaults: refused the value for \"" + key + "\": " + error.description);
        return false;
    }
    std::lock_guard lock(mutex_);
    auto found = values_.find(key);
    std::optional<Value> previous = found == values_.end() ? std::nullopt : std::optional<Value>(std::move(*found));
    values_[key] = std::move(entry[key]);
    if (save()) return true;
    // Memory stays as the file is when the file could not be replaced.
    if (previous) {
        values_[key] = std::move(*previous);
    } else {
        values_.erase(key);
    }
    return false;
}

void UserDefaults::remove(const std::string& key) {
    std::lock_guard lock(mutex_);
    if (values_.erase(key) > 0) save();
}

bool UserDefaults::save() {
    Error error;
    auto text = writeJSON(values_, true, &error);
    auto& files = FileManager::defaultManager();
    const std::string folder = std::filesystem::path(path_).parent_path().string();
    if (!text || (!folder.empty() && !files.createDirectory(folder, true, &error)) || !files.write(path_, *text, &error)) {
        console().print("UserDefaults: could not save " + path_ + ": " + error.description);
        return false;
    }
    return true;
}

}  // namespace velk::base
