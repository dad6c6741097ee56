/*
 * Keeps three maps under one mutex: each token to the key it names, each key to the token that
 * holds or wrote it, and each key to the secrets of its unused signed addresses. The multipart
 * route calls claim before committing and release when the commit fails. The PUT route takes an
 * address before writing and restores it when nothing was stored.
 */
#include "devserver/StorageGrants.hpp"

#include <velk/base/Text.hpp>
#include <velk/base/UUID.hpp>

namespace velk::devserver {
namespace {

// 122 random bits from the system's source: not to be guessed by another process.
std::string secret() { return base::toLower(base::UUID().uuidString()); }

}  // namespace

std::string StorageGrants::issueToken(const std::string& key) {
    std::string token = secret();
    // The secret is generated before locking, so the lock covers only the map insert.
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

bool StorageGrants::claim(const std::string& key, const std::string& token, bool stored) {
    std::lock_guard lock(mutex_);
    auto writer = writers_.find(key);
    // Once a key is held, only the token matters: the holder is admitted again and any other token
    // is refused, whether or not a file is stored.
    if (writer != writers_.end()) {
        return writer->second == token;
    }
    // An unheld key is refused when a file is already stored there or a signed address for it is
    // still unused.
    if (stored || addresses_.contains(key)) {
        return false;
    }
    writers_.emplace(key, token);
    return true;
}

void StorageGrants::release(const std::string& key, const std::string& token) {
    std::lock_guard lock(mutex_);
    auto writer = writers_.find(key);
    // Only the holding token releases the key; a call with any other token does nothing.
    if (writer != writers_.end() && writer->second == token) {
        writers_.erase(writer);
    }
}

bool StorageGrants::wrote(const std::string& key, const std::string& token) const {
    std::lock_guard lock(mutex_);
    auto writer = writers_.find(key);
    return writer != writers_.end() && writer->second == token;
}

std::string StorageGrants::issueAddress(const std::string& key) {
    std::string issued = secret();
    std::lock_guard lock(mutex_);
    addresses_.emplace(key, issued);
    return issued;
}

void StorageGrants::allowUnsignedAddress(const std::string& key) {
    std::lock_guard lock(mutex_);
    // In receivePut, a PUT without a signature parameter reads as the empty secret, so it matches
    // this entry.
    addresses_.emplace(key, std::string());
}

bool StorageGrants::takeAddress(const std::string& key, const std::string& secret) {
    std::lock_guard lock(mutex_);
    auto [first, last] = addresses_.equal_range(key);
    // A key may have several unused addresses; only the one with the matching secret is used up.
    for (auto address = first; address != last; ++address) {
        if (address->second == secret) {
            addresses_.erase(address);
            return true;
        }
    }
    return false;
}

void StorageGrants::restoreAddress(const std::string& key, const std::string& secret) {
    std::lock_guard lock(mutex_);
    addresses_.emplace(key, secret);
}

}  // namespace velk::devserver
