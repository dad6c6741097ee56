#include <velk/base/SerialQueue.hpp>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

#include <velk/base/detail/ThreadHeap.hpp>

namespace velk::base {

namespace {

// Shared with the worker, so a queue released by one of its own tasks does not pull the state away.
struct QueueState {
    std::mutex mutex;
    std::condition_variable wake;
    std::deque<SerialQueue::Task> tasks;
    // Mirrors `tasks` being non-empty, for the worker that waits without the lock.
    std::atomic<bool> queued = false;
    bool expecting = false;
    bool closing = false;

    void work() {
        std::unique_lock lock(mutex);
        for (;;) {
            wake.wait(lock, [&] { return closing || !tasks.empty() || expecting; });
            expecting = false;
            if (tasks.empty()) {
                if (closing) return;  // everything queued has run
                lock.unlock();
                awaitExpected();
                lock.lock();
                continue;
            }
            SerialQueue::Task task = std::move(tasks.front());
            tasks.pop_front();
            queued = !tasks.empty();
            lock.unlock();
            task();
            task = nullptr;  // its captures are released on the worker, before the next task
            lock.lock();
        }
    }

    // Stays on the processor for a task said to be coming, yielding to any other thread that has work.
    void awaitExpected() const {
        const auto until = std::chrono::steady_clock::now() + SerialQueue::kExpectedWithin;
        while (!queued.load() && std::chrono::steady_clock::now() < until) std::this_thread::yield();
    }
};

}  // namespace

struct SerialQueue::Impl {
    std::string name;
    std::shared_ptr<QueueState> state = std::make_shared<QueueState>();
    std::thread worker;
};

SerialQueue::SerialQueue(std::string name) : impl_(std::make_unique<Impl>()) {
    impl_->name = std::move(name);
    impl_->worker = std::thread([state = impl_->state] {
        detail::ThreadHeap::prepare();
        state->work();
    });
}

SerialQueue::~SerialQueue() {
    {
        std::lock_guard lock(impl_->state->mutex);
        impl_->state->closing = true;
    }
    impl_->state->wake.notify_all();
    if (isCurrent()) {
        impl_->worker.detach();  // destroyed by its own task: the worker finishes on its own
    } else {
        impl_->worker.join();
    }
}

void SerialQueue::async(Task task) {
    // Held here: once queued, the task may release this queue before the notify.
    const std::shared_ptr<QueueState> state = impl_->state;
    {
        std::lock_guard lock(state->mutex);
        state->tasks.push_back(std::move(task));
        state->queued = true;
    }
    state->wake.notify_one();
}

void SerialQueue::expect() {
    {
        std::lock_guard lock(impl_->state->mutex);
        impl_->state->expecting = true;
    }
    impl_->state->wake.notify_one();
}

void SerialQueue::sync(const Task& task) {
    if (isCurrent()) {
        task();  // waiting on ourselves would never end
        return;
    }
    std::mutex mutex;
    std::condition_variable finished;
    bool done = false;
    async([&] {
        task();
        std::lock_guard lock(mutex);
        done = true;
        finished.notify_one();
    });
    std::unique_lock lock(mutex);
    finished.wait(lock, [&] { return done; });
}

bool SerialQueue::isCurrent() const {
    return impl_->worker.get_id() == std::this_thread::get_id();
}

const std::string& SerialQueue::name() const {
    return impl_->name;
}

}  // namespace velk::base
