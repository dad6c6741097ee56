/*
 * Buffers feedback-submission log entries and posts them as a JSON array to a logger whose address
 * comes from the environment or the build. makeEntry wraps a record in the logger's fields, and
 * maskUserName gives a copy of a record with its user name masked. append shortens an entry to fit
 * one post and keeps it in a deque capped at kMaxEntries, guarded by the State's mutex. send posts
 * the oldest entries that fit kMaxPostBytes; the response callback removes exactly those by id and
 * posts again when some were left out. The callback holds State by shared_ptr, so it can still
 * reach the buffer.
 */
#include <velk/agent/RemoteLog.hpp>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <deque>
#include <mutex>
#include <utility>

#include <velk/base/Console.hpp>
#include <velk/base/URL.hpp>
#include <velk/base/UTF8.hpp>
#include <velk/net/URLSession.hpp>

#ifndef VELK_LOGGER_URL
#define VELK_LOGGER_URL ""
#endif

namespace velk {
namespace {

// The first `keep` characters, then one "*" for each further one.
std::string keepThenStars(std::string_view text, std::size_t keep) {
    // Counts characters as base::UTF8::characters splits them, so a multi-byte character is kept
    // or starred as one.
    const std::vector<std::string_view> chars = base::UTF8::characters(text);
    std::string masked;
    for (std::size_t i = 0; i < chars.size(); ++i) {
        masked += i < keep ? chars[i] : std::string_view("*");
    }
    return masked;
}

// Every separator splits: "a@b@c" gives three pieces, and an empty text gives one empty piece.
std::vector<std::string_view> split(std::string_view text, char separator) {
    std::vector<std::string_view> pieces;
    std::size_t start = 0;
    for (std::size_t at = text.find(separator); at != std::string_view::npos; at = text.find(separator, start)) {
        pieces.push_back(text.substr(start, at - start));
        start = at + 1;
    }
    pieces.push_back(text.substr(start));
    return pieces;
}

std::string maskSecondLabel(std::string_view label) {
    if (label == "com") return "c**";
    if (label == "in") return "i*";
    return keepThenStars(label, 1);
}

// What an entry adds to a post's body, the whole buffer written as a pretty-printed array: its own lines one
// level deeper, then a comma and a line break. The array's brackets add kArrayBytes.
constexpr std::size_t kArrayBytes = 2;
constexpr std::size_t kIndent = 2;
// For example, a one-line entry of 10 bytes adds 10 + 2*1 + 2 = 14, and a three-line entry of 20
// bytes adds 20 + 6 + 2 = 28.
std::size_t shareOfPost(std::string_view json) {
    const std::size_t lines = static_cast<std::size_t>(std::count(json.begin(), json.end(), '\n')) + 1;
    return json.size() + kIndent * lines + 2;
}

// Searches depth-first through nested items. Only a strictly longer text replaces the current one,
// so the first of equally long texts wins.
base::Value* longestText(base::Value& value) {
    if (value.is_string()) return &value;
    base::Value* longest = nullptr;
    if (value.is_object() || value.is_array()) {
        for (auto& item : value) {
            base::Value* found = longestText(item);
            if (found && (!longest || found->get_ref<const std::string&>().size() > longest->get_ref<const std::string&>().size())) {
                longest = found;
            }
        }
    }
    return longest;
}

// Cuts the entry's longest texts until its share of a post fits `budget`; false when it still does not.
constexpr std::string_view kCutMark = "\u2026";
bool shorten(base::Value& entry, std::string& json, std::size_t budget) {
    while (shareOfPost(json) > budget) {
        base::Value* text = longestText(entry);
        // Stops when no text is left, or when the longest is no longer than the mark, since
        // cutting it would not shrink the entry.
        if (!text || text->get_ref<const std::string&>().size() <= kCutMark.size()) return false;
        std::string& cut = text->get_ref<std::string&>();
        // For example, a share 26 bytes over budget gives excess 29, so a 100-byte text keeps 71
        // bytes plus the 3-byte mark, a net cut of 26.
        const std::size_t excess = shareOfPost(json) - budget + kCutMark.size();
        std::size_t keep = cut.size() > excess ? cut.size() - excess : 0;
        while (keep > 0 && (static_cast<unsigned char>(cut[keep]) & 0xC0) == 0x80) --keep;
        cut.resize(keep);
        cut += kCutMark;
        std::optional<std::string> rewritten = base::writeJSON(entry, true);
        if (!rewritten) return false;
        // The loop re-measures the rewritten JSON, because escaping and indentation can make the
        // saving differ from the bytes cut.
        json = std::move(*rewritten);
    }
    return true;
}

// For example, 400 and 413 count as refused; 408, 429, 500 and 302 do not.
bool refused(int status) { return status >= 400 && status < 500 && status != 408 && status != 429; }

}  // namespace

struct RemoteLog::State {
    struct Entry {
        std::uint64_t id;
        base::Value value;
        std::size_t bytes;  // its share of a post's body
    };
    mutable std::mutex mutex;
    std::string baseURL;
    // Ids rise with each append, so the post callback can remove entries by comparing with the
    // last id sent.
    std::uint64_t nextId = 0;
    std::deque<Entry> entries;
};

RemoteLog::RemoteLog() : state_(std::make_shared<State>()) {
    const char* fromEnvironment = std::getenv("VELK_LOGGER_URL");
    // A non-empty VELK_LOGGER_URL in the environment wins. Otherwise the build setting, empty
    // unless defined, applies, and empty leaves logging off.
    setBaseURL(fromEnvironment && *fromEnvironment ? fromEnvironment : VELK_LOGGER_URL);
}

void RemoteLog::setBaseURL(std::string baseURL) {
    while (!baseURL.empty() && baseURL.back() == '/') {
        baseURL.pop_back();
    }
    std::lock_guard lock(state_->mutex);
    state_->baseURL = std::move(baseURL);
    if (state_->baseURL.empty()) {
        state_->entries.clear();
    }
}

std::string RemoteLog::address() const {
    std::lock_guard lock(state_->mutex);
    return state_->baseURL.empty() ? std::string() : state_->baseURL + std::string(kLoggerPath);
}

base::Value RemoteLog::maskUserName(const base::Value& record) {
    base::Value copy = record;
    // Only a non-object record, or one whose "userName" base::asText gives no text for, comes back
    // unchanged.
    const std::optional<std::string> userName = base::asText(record.is_object() ? record.value("userName", base::Value()) : base::Value());
    if (!userName) {
        return copy;
    }
    const std::vector<std::string_view> parts = split(*userName, '@');
    // Exactly one "@" is required; a name with none or with two is returned unchanged.
    if (parts.size() != 2) {
        return copy;
    }
    const std::vector<std::string_view> labels = split(parts[1], '.');
    std::string local;
    std::string second;
    if (labels.size() >= 2) {
        second = maskSecondLabel(labels[1]);
        local = base::UTF8::characters(parts[0]).size() == 1 ? std::string(parts[0]) : keepThenStars(parts[0], 2);
    }
    copy["userName"] = local + "@" + keepThenStars(labels[0], 1) + "." + second;
    return copy;
}

base::Value RemoteLog::makeEntry(bool success, const Identity& identity, base::Value maskedRecord) {
    return {
        {"errorMessage", success ? "Submit feedback api initiated successfully" : "Submit feedback api got failed"},
        {"logType", success ? "Success" : "failed"},
        {"orgId", identity.orgId},
        {"processCode", success ? "SUBMIT_FEEDBACK_API_INITIATED_SUCCESSFULLY" : "SUBMIT_FEEDBACK_API_FAILED"},
        {"productId", identity.productId},
        {"productVersion", identity.productVersion},
        {"request", std::move(maskedRecord)},
        {"type", "IOS_FEEDBACK_AGENT"},
    };
}

void RemoteLog::append(base::Value entry) {
    // Skips the JSON work while logging is off.
    if (address().empty()) {
        return;
    }
    // A text the JSON writer refuses would stop every later post: such an entry is never kept.
    std::optional<std::string> json = base::writeJSON(entry, true);
    if (!json) {
        base::console().error("A log entry cannot be written as JSON; it is not sent");
        return;
    }
    // The budget leaves room for the array's brackets. If shortening cannot reach it, the entry is
    // kept at its larger size and travels in a post of its own.
    shorten(entry, *json, kMaxPostBytes - kArrayBytes);
    std::lock_guard lock(state_->mutex);
    // Checked again under the lock, since setBaseURL may have emptied the address after the first
    // check.
    if (state_->baseURL.empty()) {
        return;
    }
    state_->entries.push_back({state_->nextId++, std::move(entry), shareOfPost(*json)});
    // Past kMaxEntries the oldest entries go, even ones a pending post carries; for those, the id
    // check in its callback finds nothing left to remove.
    while (state_->entries.size() > kMaxEntries) {
        state_->entries.pop_front();
    }
}

std::vector<base::Value> RemoteLog::entries() const {
    std::lock_guard lock(state_->mutex);
    std::vector<base::Value> result;
    for (const auto& entry : state_->entries) {
        result.push_back(entry.value);
    }
    return result;
}

void RemoteLog::send() { post(state_); }

void RemoteLog::post(const std::shared_ptr<State>& state) {
    auto& console = base::console();
    std::string loggerAddress;
    {
        std::lock_guard lock(state->mutex);
        loggerAddress = state->baseURL.empty() ? std::string() : state->baseURL + std::string(kLoggerPath);
    }
    if (loggerAddress.empty()) {
        return;
    }
    // An address that does not parse is reported and nothing is sent; the entries stay.
    if (!base::URL::parse(loggerAddress)) {
        console.error("Invalid logger address: " + loggerAddress);
        return;
    }
    base::Value body = base::Value::array();
    std::uint64_t lastSentId = 0;
    bool leftOut = false;  // entries kept that did not fit this post
    {
        std::lock_guard lock(state->mutex);
        if (state->entries.empty()) {
            return;
        }
        // The oldest entries that fit one post; the first always goes, shortened as far as it could be.
        std::size_t bytes = kArrayBytes;
        for (const auto& entry : state->entries) {
            // For example, with entries of 600,000 and 500,000 bytes, the first goes (600,002 with
            // the brackets); the second would reach 1,100,002, so it waits for the next post.
            if (!body.empty() && bytes + entry.bytes > kMaxPostBytes) {
                leftOut = true;
                break;
            }
            bytes += entry.bytes;
            body.push_back(entry.value);
            lastSentId = entry.id;
        }
    }
    std::optional<std::string> json = base::writeJSON(body, true);
    if (!json) {
        return;
    }
    net::URLRequest request(loggerAddress, 60);
    request.httpMethod = "POST";
    request.setValue("application/json", "Content-Type");
    request.httpBody = std::move(*json);
    console.print("log api calleddd-------------");
    auto task = net::URLSession::shared().dataTask(
        std::move(request), [state, lastSentId, leftOut](std::optional<base::Data>, std::optional<net::HTTPURLResponse> response,
                                                          std::optional<base::Error>) {
            auto& console = base::console();
            // No response keeps every entry for the next send.
            if (!response) {
                console.print("log api status-------------");
                return;
            }
            const int status = response->statusCode;
            console.print("status code--" + std::to_string(status) + "-----------");
            // Statuses that are neither 200 nor a refusal, such as 500 or 408, keep the entries.
            if (status != 200 && !refused(status)) {
                console.error("log api failed-------------");
                return;
            }
            std::size_t removed = 0;
            {
                // Entries are appended in id order, so those sent are a prefix of what remains.
                std::lock_guard lock(state->mutex);
                while (!state->entries.empty() && state->entries.front().id <= lastSentId) {
                    state->entries.pop_front();
                    ++removed;
                }
            }
            if (status == 200) {
                console.print("log api sucess-------------");
            } else {
                console.error("The logger refused the log (status " + std::to_string(status) + "): " +
                              std::to_string(removed) + (removed == 1 ? " entry" : " entries") + " dropped");
            }
            // Entries appended since this post was made have a send of their own coming.
            if (leftOut) {
                post(state);
            }
        });
    task->resume();
}

}  // namespace velk
