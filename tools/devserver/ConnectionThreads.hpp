#pragma once
#include <httplib.h>

#include <condition_variable>
#include <functional>
#include <list>
#include <mutex>
#include <thread>

namespace velk::devserver {

// Serves each connection the HTTP library accepts on a thread of its own, so that a slow client never holds up
// another behind it in a queue; the tap in front bounds how many connections there are.
class ConnectionThreads : public httplib::TaskQueue {
public:
    ~ConnectionThreads() override;
    void enqueue(std::function<void()> work) override;
    // Waits for every connection's thread to end.
    void shutdown() override;

private:
    struct Worker {
        std::thread thread;
        bool finished = false;
    };

    void joinFinished();

    std::mutex mutex_;
    std::condition_variable changed_;
    std::list<Worker> workers_;
};

}  // namespace velk::devserver
