#include "devserver/StorageGrants.hpp"

#include <velk/base/Text.hpp>
#include <velk/base/UUID.hpp>

namespace velk::devserver {

std::string StorageGrants::issueToken(const std::string& key) {
    std::string token = base::toLower(base::UUID().uuidString());
    std::lock_guard lock(mutex_);
    tokens_.emplace(token, key);
    return token;
}

std::optional<std::string> StorageGrants::keyOfToken(const std::string& token) const {
    std::lock_guard lock(mutex_);
    auto found = tokens_.find(token);
    if (found == tokens_.end()) {
        return std::nullopt;
    }
    return found->second;
}

void StorageGrants::issueAddress(const std::string& key) {
    std::lock_guard lock(mutex_);
    addresses_.insert(key);
}

bool StorageGrants::takeAddress(const std::string& key) {
    std::lock_guard lock(mutex_);
    auto found = addresses_.find(key);
    if (found == addresses_.end()) {
        return false;
    }
    addresses_.erase(found);
    return true;
}

}  // namespace velk::devserver
