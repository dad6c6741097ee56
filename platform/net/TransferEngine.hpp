#pragma once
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
    void post(Command command);

    CURLM* multi_ = nullptr;
    std::mutex mutex_;
    std::vector<Command> commands_;
    bool stopping_ = false;
    std::map<CURL*, std::shared_ptr<Transfer>> running_;
    std::thread worker_;
};

}  // namespace velk::net
