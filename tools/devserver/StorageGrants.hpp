#pragma once
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <unordered_map>

namespace velk::devserver {

// The storage keys this server handed out. An upload token (the upload-token exchange) names one key: its
// holder may upload that file and read it back. A signed address (the signed-address exchange) carries no
// credential of its own, so it may be written once. Safe from any thread.
class StorageGrants {
public:
    // A fresh token that names the key.
    std::string issueToken(const std::string& key);
    // The key an issued token names; none for a token this server did not issue.
    std::optional<std::string> keyOfToken(const std::string& token) const;

    void issueAddress(const std::string& key);
    // Uses up one signed address of the key; false when none is left.
    bool takeAddress(const std::string& key);

private:
    mutable std::mutex mutex_;
    std::unordered_map<std::string, std::string> tokens_;  // token -> key
    std::multiset<std::string> addresses_;                 // keys with an unused signed address
};

}  // namespace velk::devserver
