#pragma once
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>

namespace velk::devserver {

// Who may write and read each storage key. An upload token (the upload-token exchange) names one key: its holder
// may store that file if no one else holds it and nothing is stored there, and reads back only what it stored. A
// signed address (the signed-address exchange) carries a secret of its own and may be written once with it; while
// unused it holds its key against tokens. Safe from any thread.
class StorageGrants {
public:
    // A fresh token that names the key.
    std::string issueToken(const std::string& key);
    // The key an issued token names; none for a token this server did not issue.
    std::optional<std::string> keyOfToken(const std::string& token) const;
    // Holds the key for the token's upload: false when another token wrote it, a signed address holds it, or a
    // file is stored there that the token did not write. release() gives it back when the upload fails.
    bool claim(const std::string& key, const std::string& token, bool stored);
    void release(const std::string& key, const std::string& token);
    // True when the token stored the key's file.
    bool wrote(const std::string& key, const std::string& token) const;

    // A signed address for the key; its secret, which the PUT must carry.
    std::string issueAddress(const std::string& key);
    // One PUT without a secret, for a test that hands out the address in its own words.
    void allowUnsignedAddress(const std::string& key);
    // Uses up the key's address with that secret; false when there is none.
    bool takeAddress(const std::string& key, const std::string& secret);
    // Hands the address back after a PUT that stored nothing.
    void restoreAddress(const std::string& key, const std::string& secret);

private:
    mutable std::mutex mutex_;
    std::unordered_map<std::string, std::string> tokens_;   // token -> key
    std::unordered_map<std::string, std::string> writers_;  // key -> the token that holds or wrote it
    std::multimap<std::string, std::string> addresses_;     // key -> secret of an unused signed address
};

}  // namespace velk::devserver
