#include <velk/base/SerialQueue.hpp>

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <utility>

#include <velk/base/detail/AwakeWait.hpp>
#include <velk/base/detail/ThreadHeap.hpp>

namespace velk::base {

namespace {

// Shared with the worker, so a queue released by one of its own tasks does not pull the state away.
struct QueueState {
    std::mutex mutex;
    std::deque<SerialQueue::Task> tasks;
    // Mirrors `tasks` being non-empty, for the worker that waits without the lock.
    std::atomic<bool> queued = false;
    bool expecting = false;
    bool closing = false;
    // The worker sleeps, or is about to, and needs a byte on the pipe; set and taken under the lock.
    bool sleeping = false;
    // A pipe, not a condition variable: its write wakes the worker on the writer's processor, where it runs as
    // soon as the writer sleeps; when every processor is taken, a thread woken elsewhere waits out another
    // program's time slice.
    int pipe[2] = {-1, -1};
    std::condition_variable wake;  // only when the pipe could not be made

    QueueState() {
        if (::pipe2(pipe, O_CLOEXEC) != 0) pipe[0] = pipe[1] = -1;
    }
    ~QueueState() {
        for (int end : pipe) {
            if (end >= 0) ::close(end);
        }
    }

    // Under the lock: whether the caller must rouse the worker once it has let the lock go.
    bool takeSleeper() { return std::exchange(sleeping, false); }

    void rouse() {
        if (pipe[1] < 0) {
            wake.notify_one();
            return;
        }
        const char byte = 0;
        while (::write(pipe[1], &byte, 1) < 0 && errno == EINTR) {
        }
    }

    void sleep(std::unique_lock<std::mutex>& lock) {
        sleeping = true;
        if (pipe[0] < 0) {
            wake.wait(lock, [&] { return !sleeping; });
            return;
        }
        lock.unlock();
        char byte;
        while (::read(pipe[0], &byte, 1) < 0 && errno == EINTR) {
        }
        lock.lock();
    }

    void work() {
        std::unique_lock lock(mutex);
        for (;;) {
            if (tasks.empty()) {
                if (closing) return;  // everything queued has run
                if (std::exchange(expecting, false)) {
                    lock.unlock();
                    awaitExpected();
                    lock.lock();
                } else {
                    sleep(lock);
                }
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

    // Stays on the processor for a task said to be coming, while nothing else wants it.
    void awaitExpected() const {
        detail::AwakeWait::until(queued, std::chrono::steady_clock::now() + SerialQueue::kExpectedWithin);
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
    bool rouse = false;
    {
        std::lock_guard lock(impl_->state->mutex);
        impl_->state->closing = true;
        rouse = impl_->state->takeSleeper();
    }
    if (rouse) impl_->state->rouse();
    if (isCurrent()) {
        impl_->worker.detach();  // destroyed by its own task: the worker finishes on its own
    } else {
        impl_->worker.join();
    }
}

void SerialQueue::async(Task task) {
    // Held here: once queued, the task may release this queue before the notify.
    const std::shared_ptr<QueueState> state = impl_->state;
    bool rouse = false;
    {
        std::lock_guard lock(state->mutex);
        state->tasks.push_back(std::move(task));
        state->queued = true;
        rouse = state->takeSleeper();
    }
    if (rouse) state->rouse();
}

void SerialQueue::expect() {
    if (!detail::AwakeWait::pays()) return;
    bool rouse = false;
    {
        std::lock_guard lock(impl_->state->mutex);
        impl_->state->expecting = true;
        rouse = impl_->state->takeSleeper();
    }
    if (rouse) impl_->state->rouse();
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
