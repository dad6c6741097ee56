#pragma once
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include <velk/base/Value.hpp>

namespace velk::base {

// Key-value settings kept as a JSON file, rewritten atomically on every change.
class UserDefaults {
public:
    // ${XDG_CONFIG_HOME:-~/.config}/<application id>/defaults.json unless a path is set.
    static UserDefaults& standard();
    static void setStandardPath(std::string path);

    explicit UserDefaults(std::string path);

    std::optional<Value> value(const std::string& key) const;
    // Refuses (console line, false) a value JSON cannot hold; nothing is written then.
    bool set(const std::string& key, Value value);
    void remove(const std::string& key);
    const std::string& path() const { return path_; }

private:
    bool save();

    std::string path_;
    mutable std::mutex mutex_;
    Value values_ = Value::object();
};

}  // namespace velk::base
