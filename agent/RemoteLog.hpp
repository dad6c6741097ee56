#pragma once
#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <velk/base/Value.hpp>

namespace velk {

// The buffer of record-post log entries and its sending to the remote logger. Thread-safe: entries are
// appended on the network's callback queue and sent from the main queue.
class RemoteLog {
public:
    static constexpr std::string_view kLoggerPath = "/development/feedback-logger/api/logger";
    // The entries kept while the logger cannot be reached; the oldest go first.
    static constexpr std::size_t kMaxEntries = 100;
    // The largest body one post carries (the local server's limit): an entry whose share is larger has its
    // longest texts shortened, and a buffer that is larger goes in several posts.
    static constexpr std::size_t kMaxPostBytes = 1 << 20;

    // The host identity an entry carries, taken when its record post was made.
    struct Identity {
        std::string orgId;
        std::string productId;
        std::string productVersion;
    };

    // The logger's scheme and host: the environment's VELK_LOGGER_URL, else the build setting. Without one,
    // nothing is logged remotely.
    RemoteLog();

    // An empty address turns remote logging off and drops what was kept.
    void setBaseURL(std::string baseURL);
    // The logger's full address; empty when remote logging is off.
    std::string address() const;

    // A copy of the record whose "userName" is masked; the record itself is untouched.
    static base::Value maskUserName(const base::Value& record);
    static base::Value makeEntry(bool success, const Identity& identity, base::Value maskedRecord);

    // Keeps the entry for the next send (nothing while remote logging is off), at most kMaxEntries, shortened
    // to fit one post.
    void append(base::Value entry);
    std::vector<base::Value> entries() const;
    // Posts the buffer, the oldest entries that fit one post at a time. A 200 reply removes exactly the entries
    // that were sent, and so does a refusal (a 4xx but 408 and 429: the same post would be refused again); the
    // rest follow at once. A server error or no reply keeps them all for the next send.
    void send();

private:
    struct State;
    static void post(const std::shared_ptr<State>& state);
    std::shared_ptr<State> state_;
};

}  // namespace velk
