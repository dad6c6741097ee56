#include "devserver/ConnectionThreads.hpp"

#include <algorithm>

namespace velk::devserver {
namespace {

// Threads kept waiting for the next connection: slow clients cut and re-opened by the hundred reuse them, rather
// than make and join a thread each on the tap's thread, which a normal request waits behind. Any more end once
// their connection does.
constexpr std::size_t kKeptWaiting = 512;

}  // namespace

ConnectionThreads::~ConnectionThreads() {
    shutdown();
}

void ConnectionThreads::enqueue(std::function<void()> work) {
    std::lock_guard lock(mutex_);
    joinFinished();
    work_.push_back(std::move(work));
    if (work_.size() <= waiting_) {
        queued_.notify_one();
        return;
    }
    Worker& worker = workers_.emplace_back();
    try {
        worker.thread = std::thread([this, &worker] { serve(worker); });
    } catch (...) {
        workers_.pop_back();
        work_.pop_back();
        throw;
    }
    ++alive_;
}

void ConnectionThreads::serve(Worker& worker) {
    std::unique_lock lock(mutex_);
    for (;;) {
        if (!work_.empty()) {
            auto work = std::move(work_.front());
            work_.pop_front();
            lock.unlock();
            work();
            work = nullptr;  // what the connection held goes before the thread waits
            lock.lock();
            continue;
        }
        if (stopping_ || waiting_ >= std::min(kKeptWaiting, kept_) || alive_ > kept_) {
            break;
        }
        ++waiting_;
        queued_.wait(lock, [&] { return !work_.empty() || stopping_; });
        --waiting_;
    }
    --alive_;
    worker.finished = true;
    queued_.notify_all();
}

void ConnectionThreads::shutdown() {
    std::unique_lock lock(mutex_);
    stopping_ = true;
    queued_.notify_all();
    queued_.wait(lock, [&] {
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
