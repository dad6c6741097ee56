#include <velk/net/TransferEngine.hpp>

#include <curl/curl.h>
#include <openssl/crypto.h>

#include <algorithm>
#include <chrono>

#include <velk/base/detail/AwakeWait.hpp>
#include <velk/base/detail/ThreadHeap.hpp>
#include <velk/net/Transfer.hpp>
#include <velk/net/URLError.hpp>

namespace velk::net {
namespace {

constexpr int kIdlePollMilliseconds = 1000;
// Requests come in chains (an upload token, then the upload, then the report), each started from the last one's
// completion a few hundred microseconds later. For a millisecond after a transfer ends the worker stays awake, so
// the next one starts without the cost of waking a sleeping thread (near 0.1 ms on a virtual machine).
constexpr auto kAwakeAfterTransfer = std::chrono::milliseconds(1);
// A caller that says a transfer is coming starts it within a fraction of a millisecond.
constexpr auto kAwakeForExpected = std::chrono::milliseconds(3);
// A handle keeps the memory it was given (its reply and upload buffers, already mapped in): the next transfer of a
// chain reuses it rather than paying for fresh pages. A few cover the transfers that overlap.
constexpr std::size_t kIdleHandles = 2;

void initialiseCurlOnce() {
    static std::once_flag once;
    std::call_once(once, [] {
        // The worker sets up TLS while the host may already be exiting: OpenSSL's exit handler would free what the
        // worker is still building. The process's end frees it instead.
        OPENSSL_init_crypto(OPENSSL_INIT_NO_ATEXIT, nullptr);
        curl_global_init(CURL_GLOBAL_DEFAULT);
    });
}

}  // namespace

TransferEngine::TransferEngine() {
    // curl's set-up (TLS libraries and their configuration) takes milliseconds: the worker does it, not the
    // thread that makes the first request. Only the worker touches curl before it first sleeps.
    worker_ = std::thread([this] {
        initialiseCurlOnce();
        multi_ = curl_multi_init();
        Transfer::rehearse();
        // After the set-up, which fills what a first allocation gives: the room is left for the first requests.
        base::detail::ThreadHeap::prepare();
        run();
    });
}

TransferEngine::~TransferEngine() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
        posted_ = true;
    }
    // As in post(): a worker that is not asleep sees the flag before it sleeps.
    if (asleep_) {
        curl_multi_wakeup(multi_);
    }
    worker_.join();
    for (CURL* handle : idleHandles_) {
        curl_easy_cleanup(handle);
    }
    curl_multi_cleanup(multi_);
}

void TransferEngine::start(std::shared_ptr<Transfer> transfer) {
    post({std::move(transfer), false});
}

void TransferEngine::cancel(std::shared_ptr<Transfer> transfer) {
    post({std::move(transfer), true});
}

void TransferEngine::expect() {
    if (!base::detail::AwakeWait::pays()) return;
    expected_ = true;
    if (asleep_) {
        curl_multi_wakeup(multi_);
    }
}

CURL* TransferEngine::takeHandle() {
    if (idleHandles_.empty()) {
        return curl_easy_init();
    }
    CURL* handle = idleHandles_.back();
    idleHandles_.pop_back();
    return handle;
}

void TransferEngine::recycle(CURL* handle, bool keep) {
    if (!keep || idleHandles_.size() >= kIdleHandles) {
        curl_easy_cleanup(handle);
        return;
    }
    // Every option back to its default (headers, credentials, callbacks); the buffers and caches stay.
    curl_easy_reset(handle);
    idleHandles_.push_back(handle);
}

void TransferEngine::post(Command command) {
    {
        std::lock_guard lock(mutex_);
        commands_.push_back(std::move(command));
        posted_ = true;
    }
    // Paired with awaitWork: either the worker sees the command before it waits, or it is woken from the wait.
    if (asleep_) {
        curl_multi_wakeup(multi_);
    }
}

void TransferEngine::run() {
    while (runCommands()) {
        int active = 0;
        curl_multi_perform(multi_, &active);
        for (const auto& [handle, transfer] : running_) transfer->expectReply();
        collectFinished();
        expireIdle();
        awaitWork();
    }
    auto cancelled = URLError::make(URLError::cancelled, "The session has been invalidated.");
    for (auto& [handle, transfer] : running_) {
        curl_multi_remove_handle(multi_, handle);
        transfer->fail(cancelled);
    }
    running_.clear();
    std::vector<Command> pending;
    {
        std::lock_guard lock(mutex_);
        pending.swap(commands_);
    }
    for (auto& command : pending) {
        command.transfer->fail(cancelled);
    }
}

bool TransferEngine::runCommands() {
    std::vector<Command> commands;
    {
        std::lock_guard lock(mutex_);
        if (stopping_) {
            return false;
        }
        commands.swap(commands_);
        posted_ = false;
    }
    if (expected_.exchange(false)) {
        awakeUntil_ = std::chrono::steady_clock::now() + kAwakeForExpected;
    }
    for (auto& command : commands) {
        if (command.cancel) {
            drop(command.transfer);
            command.transfer->fail(URLError::make(URLError::cancelled, "cancelled"));
        } else {
            launch(command.transfer);
        }
    }
    return true;
}

void TransferEngine::launch(const std::shared_ptr<Transfer>& transfer) {
    if (CURL* handle = transfer->begin()) {
        running_.emplace(handle, transfer);
        curl_multi_add_handle(multi_, handle);
    }
}

void TransferEngine::drop(const std::shared_ptr<Transfer>& transfer) {
    CURL* handle = transfer->handle();
    if (handle && running_.erase(handle) > 0) {
        curl_multi_remove_handle(multi_, handle);
    }
}

void TransferEngine::collectFinished() {
    int remaining = 0;
    while (CURLMsg* message = curl_multi_info_read(multi_, &remaining)) {
        if (message->msg != CURLMSG_DONE) {
            continue;
        }
        CURL* handle = message->easy_handle;
        CURLcode result = message->data.result;
        auto found = running_.find(handle);
        if (found == running_.end()) {
            continue;
        }
        auto transfer = found->second;
        running_.erase(found);
        curl_multi_remove_handle(multi_, handle);
        awakeUntil_ = std::chrono::steady_clock::now() + kAwakeAfterTransfer;
        if (transfer->finish(result)) {
            launch(transfer);
        }
    }
}

void TransferEngine::expireIdle() {
    auto now = Transfer::Clock::now();
    std::vector<std::shared_ptr<Transfer>> expired;
    for (const auto& [handle, transfer] : running_) {
        auto deadline = transfer->deadline();
        if (deadline && *deadline <= now) {
            expired.push_back(transfer);
        }
    }
    for (const auto& transfer : expired) {
        drop(transfer);
        transfer->fail(URLError::make(URLError::timedOut, "The request timed out."));
    }
}

void TransferEngine::awaitWork() {
    if (running_.empty()) {
        base::detail::AwakeWait::until(posted_, awakeUntil_);
    }
    asleep_ = true;
    if (!posted_) {
        curl_multi_poll(multi_, nullptr, 0, pollMilliseconds(), nullptr);
    }
    asleep_ = false;
}

int TransferEngine::pollMilliseconds() const {
    auto now = Transfer::Clock::now();
    auto wait = std::chrono::milliseconds(kIdlePollMilliseconds);
    for (const auto& [handle, transfer] : running_) {
        if (auto deadline = transfer->deadline()) {
            auto left = std::chrono::ceil<std::chrono::milliseconds>(*deadline - now);
            wait = std::clamp(left, std::chrono::milliseconds(0), wait);
        }
    }
    return static_cast<int>(wait.count());
}

}  // namespace velk::net
