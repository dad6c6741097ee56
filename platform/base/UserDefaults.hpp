#pragma once
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include <velk/base/Value.hpp>

namespace velk::base {

// Key-value settings kept as a JSON file, rewritten atomically on every change. A change re-reads the file under
// a lock file first, so processes sharing the file keep each other's keys. A file that cannot be read is moved
// aside (never deleted) and the settings start empty.
class UserDefaults {
public:
    // ${XDG_CONFIG_HOME:-~/.config}/<application id>/defaults.json unless a path is set.
    static UserDefaults& standard();
    static void setStandardPath(std::string path);

    // A relative path is made absolute against the working folder (base::absolutePath).
    explicit UserDefaults(std::string path);

    std::optional<Value> value(const std::string& key) const;
    // Refuses (console line, false) a value JSON cannot hold; nothing is written then.
    bool set(const std::string& key, Value value);
    void remove(const std::string& key);
    const std::string& path() const { return path_; }

private:
    // Under the file lock: the file as it stands (empty when missing or set aside).
    Value readFile();
    // Re-reads the file under the lock, applies the change and writes the file; memory follows the file.
    // `change` says whether it changed anything (nothing is written otherwise).
    bool update(const std::function<bool(Value&)>& change);
    // A hidden sibling: ".defaults.json.lock".
    std::string lockPath() const;

    std::string path_;
    mutable std::mutex mutex_;
    Value values_ = Value::object();
};

}  // namespace velk::base
