#include "devserver/ConnectionThreads.hpp"

namespace velk::devserver {

ConnectionThreads::~ConnectionThreads() {
    shutdown();
}

void ConnectionThreads::enqueue(std::function<void()> work) {
    std::lock_guard lock(mutex_);
    joinFinished();
    Worker& worker = workers_.emplace_back();
    worker.thread = std::thread([this, &worker, work = std::move(work)] {
        work();
        {
            std::lock_guard done(mutex_);
            worker.finished = true;
        }
        changed_.notify_all();
    });
}

void ConnectionThreads::shutdown() {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [&] {
        joinFinished();
        return workers_.empty();
    });
}

void ConnectionThreads::joinFinished() {
    workers_.remove_if([](Worker& worker) {
        if (!worker.finished) {
            return false;
        }
        worker.thread.join();
        return true;
    });
}

}  // namespace velk::devserver
