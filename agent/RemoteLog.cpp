#include <velk/agent/RemoteLog.hpp>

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
#define VELK_LOGGER_URL "https://logger.velkagent.example"
#endif

namespace velk {
namespace {

// The first `keep` characters, then one "*" for each further one.
std::string keepThenStars(std::string_view text, std::size_t keep) {
    const std::vector<std::string_view> chars = base::UTF8::characters(text);
    std::string masked;
    for (std::size_t i = 0; i < chars.size(); ++i) {
        masked += i < keep ? chars[i] : std::string_view("*");
    }
    return masked;
}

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

}  // namespace

struct RemoteLog::State {
    mutable std::mutex mutex;
    std::string baseURL;
    std::uint64_t nextId = 0;
    std::deque<std::pair<std::uint64_t, base::Value>> entries;
};

RemoteLog::RemoteLog() : state_(std::make_shared<State>()) {
    const char* fromEnvironment = std::getenv("VELK_LOGGER_URL");
    setBaseURL(fromEnvironment && *fromEnvironment ? fromEnvironment : VELK_LOGGER_URL);
}

void RemoteLog::setBaseURL(std::string baseURL) {
    while (!baseURL.empty() && baseURL.back() == '/') {
        baseURL.pop_back();
    }
    std::lock_guard lock(state_->mutex);
    state_->baseURL = std::move(baseURL);
}

std::string RemoteLog::address() const {
    std::lock_guard lock(state_->mutex);
    return state_->baseURL + std::string(kLoggerPath);
}

base::Value RemoteLog::maskUserName(const base::Value& record) {
    base::Value copy = record;
    const std::optional<std::string> userName = base::asText(record.is_object() ? record.value("userName", base::Value()) : base::Value());
    if (!userName) {
        return copy;
    }
    const std::vector<std::string_view> parts = split(*userName, '@');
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
    std::lock_guard lock(state_->mutex);
    state_->entries.emplace_back(state_->nextId++, std::move(entry));
}

std::vector<base::Value> RemoteLog::entries() const {
    std::lock_guard lock(state_->mutex);
    std::vector<base::Value> result;
    for (const auto& entry : state_->entries) {
        result.push_back(entry.second);
    }
    return result;
}

void RemoteLog::send() {
    auto& console = base::console();
    const std::string loggerAddress = address();
    if (!base::URL::parse(loggerAddress)) {
        console.error("Invalid logger address: " + loggerAddress);
        return;
    }
    base::Value body = base::Value::array();
    std::uint64_t lastSentId = 0;
    {
        std::lock_guard lock(state_->mutex);
        if (state_->entries.empty()) {
            return;
        }
        for (const auto& entry : state_->entries) {
            body.push_back(entry.second);
        }
        lastSentId = state_->entries.back().first;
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
        std::move(request), [state = state_, lastSentId](std::optional<base::Data>, std::optional<net::HTTPURLResponse> response,
                                                          std::optional<base::Error>) {
            auto& console = base::console();
            if (!response) {
                console.print("log api status-------------");
                return;
            }
            console.print("status code--" + std::to_string(response->statusCode) + "-----------");
            if (response->statusCode != 200) {
                console.error("log api failed-------------");
                return;
            }
            {
                // Entries are appended in id order, so those sent are a prefix of what remains.
                std::lock_guard lock(state->mutex);
                while (!state->entries.empty() && state->entries.front().first <= lastSentId) {
                    state->entries.pop_front();
                }
            }
            console.print("log api sucess-------------");
        });
    task->resume();
}

}  // namespace velk
