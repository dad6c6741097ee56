#pragma once
#include <atomic>
#include <chrono>
#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

typedef void CURL;
typedef void CURLM;

namespace velk::net {

class Transfer;

// libcurl's multi interface driven by one worker thread. Starting and cancelling are safe from any thread.
class TransferEngine {
public:
    TransferEngine();
    // Cancels what is still running and joins the worker.
    ~TransferEngine();
    TransferEngine(const TransferEngine&) = delete;
    TransferEngine& operator=(const TransferEngine&) = delete;

    void start(std::shared_ptr<Transfer> transfer);
    void cancel(std::shared_ptr<Transfer> transfer);
    // A transfer is about to start: the worker wakes now and stays awake for it a short while.
    void expect();

    // Worker side. An easy handle for a transfer's hop: one an earlier hop gave back, when there is one.
    CURL* takeHandle();
    // Worker side. A hop's handle, out of the multi handle: kept, reset, for the next hop when `keep` says so and
    // there is room, else cleaned up.
    void recycle(CURL* handle, bool keep);

private:
    struct Command {
        std::shared_ptr<Transfer> transfer;
        bool cancel = false;
    };

    void run();
    bool runCommands();
    void launch(const std::shared_ptr<Transfer>& transfer);
    void drop(const std::shared_ptr<Transfer>& transfer);
    void collectFinished();
    void expireIdle();
    int pollMilliseconds() const;
    void awaitWork();
    void post(Command command);

    CURLM* multi_ = nullptr;
    std::mutex mutex_;
    std::vector<Command> commands_;
    bool stopping_ = false;
    // Commands are waiting (or the engine is stopping); set under the mutex.
    std::atomic<bool> posted_{false};
    // The worker is in, or about to enter, a blocking wait and must be woken.
    std::atomic<bool> asleep_{false};
    // Set by expect(); the worker takes it as it runs the commands.
    std::atomic<bool> expected_{false};
    std::chrono::steady_clock::time_point awakeUntil_{};
    std::map<CURL*, std::shared_ptr<Transfer>> running_;
    std::vector<CURL*> idleHandles_;  // the worker's only
    std::thread worker_;
};

}  // namespace velk::net
