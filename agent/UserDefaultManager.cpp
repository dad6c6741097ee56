/*
 * Wraps the standard user defaults to read the agent's dictionary values and to write or remove
 * the host's user details under kUserInfoKey.
 */
#include <velk/agent/UserDefaultManager.hpp>

#include <velk/base/UserDefaults.hpp>

namespace velk {

base::Value UserDefaultManager::dictionary(const std::string& key) {
    std::optional<base::Value> stored = base::UserDefaults::standard().value(key);
    // A missing entry and an entry of another type both read as an empty dictionary, so callers
    // never have to handle none.
    if (!stored || !stored->is_object()) {
        return base::Value::object();
    }
    return std::move(*stored);
}

bool UserDefaultManager::setUserDetails(const base::Value& details) {
    return base::UserDefaults::standard().set(std::string(kUserInfoKey), details);
}

void UserDefaultManager::removeUserDetails() { base::UserDefaults::standard().remove(std::string(kUserInfoKey)); }

}  // namespace velk
