#include <velk/base/SerialQueue.hpp>

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

namespace velk::base {

namespace {

// Shared with the worker, so a queue released by one of its own tasks does not pull the state away.
struct QueueState {
    std::mutex mutex;
    std::condition_variable wake;
    std::deque<SerialQueue::Task> tasks;
    bool closing = false;

    void work() {
        std::unique_lock lock(mutex);
        for (;;) {
            wake.wait(lock, [&] { return closing || !tasks.empty(); });
            if (tasks.empty()) return;  // closing, and everything queued has run
            SerialQueue::Task task = std::move(tasks.front());
            tasks.pop_front();
            lock.unlock();
            task();
            task = nullptr;  // its captures are released on the worker, before the next task
            lock.lock();
        }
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
    impl_->worker = std::thread([state = impl_->state] { state->work(); });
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
    }
    state->wake.notify_one();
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
