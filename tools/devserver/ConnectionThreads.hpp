#pragma once
#include <httplib.h>

#include <condition_variable>
#include <deque>
#include <functional>
#include <list>
#include <mutex>
#include <thread>

namespace velk::devserver {

// Serves each request the tap passes on a thread of its own, so that a slow client never holds up
// another behind it in a queue; the tap in front bounds how many connections there are. A thread whose
// connection ended serves the next one, and some hundreds stay waiting: connections that come and go by the
// thousand do not make a thread each.
class ConnectionThreads : public httplib::TaskQueue {
public:
    // Beyond `kept` threads, one whose connection ended ends too: those made while cut connections' threads were
    // still winding down do not stay.
    explicit ConnectionThreads(std::size_t kept) : kept_(kept) {}
    ~ConnectionThreads() override;
    void enqueue(std::function<void()> work) override;
    // Serves what is queued, then waits for every thread to end.
    void shutdown() override;

private:
    struct Worker {
        std::thread thread;
        bool finished = false;
    };

    void serve(Worker& worker);
    void joinFinished();

    std::mutex mutex_;
    std::condition_variable queued_;
    std::deque<std::function<void()>> work_;
    std::list<Worker> workers_;
    std::size_t kept_;
    std::size_t alive_ = 0;    // threads not yet ending
    std::size_t waiting_ = 0;  // threads waiting for work
    bool stopping_ = false;
};

}  // namespace velk::devserver
