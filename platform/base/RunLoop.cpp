#include <velk/base/RunLoop.hpp>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <deque>
#include <limits>
#include <map>
#include <unordered_map>
#include <utility>

namespace velk::base {

class RunLoop::TurnObserver {
public:
    explicit TurnObserver(Task task) : task(std::move(task)) {}
    Task task;
};

struct RunLoop::Impl {
    using TimedKey = std::pair<double, std::uint64_t>;  // deadline, then submission order

    mutable std::mutex mutex;
    std::condition_variable wake;
    std::deque<Task> queue;
    std::map<TimedKey, Task> timed;
    std::unordered_map<std::uint64_t, double> deadlines;
    std::uint64_t nextId = 1;
    std::optional<double> frameDue;  // a requested frame: a turn, though not work
    bool turnRequested = false;      // a turn asked for now, though not work
    std::thread::id turning;         // the thread inside runOnce(), if any
    int turnDepth = 0;               // a task may turn the loop itself (runUntil)
    std::uint64_t generation = 0;  // bumped by every post, so a waiting turn sees it
    bool stopRequested = false;
    std::shared_ptr<Clock> clock = std::make_shared<SystemClock>();
    std::atomic<std::thread::id> owner{std::this_thread::get_id()};  // read by the main-thread checks
    std::vector<std::weak_ptr<TurnObserver>> observers;
    std::atomic<std::uint64_t> workRun{0};
    std::mutex wakeUpMutex;  // apart from `mutex`: the handler runs unlocked and may post
    Task wakeUpHandler;

    void notify() {
        ++generation;
        wake.notify_all();
    }

    bool dueLocked(double now) const {
        return !queue.empty() || (!timed.empty() && timed.begin()->first.first <= now);
    }

    // Waits up to maxWait wall seconds, less when a deadline on a real clock comes sooner.
    void waitForWork(std::unique_lock<std::mutex>& lock, double maxWait) {
        if (maxWait <= 0 || stopRequested || turnRequested || dueLocked(clock->now())) return;
        double wait = maxWait;
        // A manual clock only moves when told, so its deadlines never end a wait.
        if (!dynamic_cast<ManualClock*>(clock.get())) {
            if (!timed.empty()) wait = std::min(wait, timed.begin()->first.first - clock->now());
            if (frameDue) wait = std::min(wait, *frameDue - clock->now());
        }
        if (wait <= 0) return;
        const std::uint64_t seen = generation;
        auto until = std::chrono::steady_clock::now() +
                     std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                         std::chrono::duration<double>(std::min(wait, 365.0 * 24 * 3600)));
        wake.wait_until(lock, until, [&] { return generation != seen || stopRequested || turnRequested; });
    }

    // Runs the queue as it stood: work that these tasks post waits for the next turn.
    std::size_t runQueued() {
        std::deque<Task> batch;
        {
            std::lock_guard lock(mutex);
            batch.swap(queue);
        }
        const std::size_t count = batch.size();
        while (!batch.empty()) {
            Task task = std::move(batch.front());
            batch.pop_front();
            task();
        }
        return count;
    }

    // Runs the deadlines due at the start, in order; ones added meanwhile wait for the next pass.
    std::size_t runTimed() {
        std::size_t count = 0;
        double now;
        std::uint64_t limit;
        {
            std::lock_guard lock(mutex);
            now = clock->now();
            limit = nextId;
        }
        for (;;) {
            Task task;
            {
                std::lock_guard lock(mutex);
                auto entry = std::find_if(timed.begin(), timed.end(),
                                          [&](const auto& item) { return item.first.second < limit; });
                if (entry == timed.end() || entry->first.first > now) break;
                task = std::move(entry->second);
                deadlines.erase(entry->first.second);
                timed.erase(entry);
            }
            task();
            ++count;
        }
        return count;
    }

    // Tells a host's own event loop that work was posted; called on the posting thread, outside `mutex`.
    void wakeHost() {
        Task handler;
        {
            std::lock_guard lock(wakeUpMutex);
            handler = wakeUpHandler;
        }
        if (handler) handler();
    }

    void runObservers() {
        std::vector<std::weak_ptr<TurnObserver>> snapshot;
        {
            std::lock_guard lock(mutex);
            std::erase_if(observers, [](const auto& observer) { return observer.expired(); });
            snapshot = observers;
        }
        // Locked one at a time, so a token dropped by an earlier observer is not called.
        for (const auto& weak : snapshot) {
            if (auto observer = weak.lock()) observer->task();
        }
    }
};

RunLoop& RunLoop::main() {
    static RunLoop loop;
    return loop;
}

RunLoop::RunLoop() : impl_(std::make_unique<Impl>()) {}

RunLoop::~RunLoop() = default;

void RunLoop::async(Task task) {
    {
        std::lock_guard lock(impl_->mutex);
        impl_->queue.push_back(std::move(task));
        impl_->notify();
    }
    impl_->wakeHost();
}

std::uint64_t RunLoop::asyncAfter(double seconds, Task task) {
    std::uint64_t id;
    {
        std::lock_guard lock(impl_->mutex);
        id = impl_->nextId++;
        const double deadline = impl_->clock->now() + std::max(seconds, 0.0);
        impl_->timed.emplace(Impl::TimedKey{deadline, id}, std::move(task));
        impl_->deadlines.emplace(id, deadline);
        impl_->notify();
    }
    impl_->wakeHost();
    return id;
}

void RunLoop::cancel(std::uint64_t id) {
    Task dropped;  // destroyed outside the lock: it may own objects whose destructors post
    std::lock_guard lock(impl_->mutex);
    auto found = impl_->deadlines.find(id);
    if (found == impl_->deadlines.end()) return;
    auto entry = impl_->timed.find({found->second, id});
    dropped = std::move(entry->second);
    impl_->timed.erase(entry);
    impl_->deadlines.erase(found);
}

void RunLoop::run() {
    for (;;) {
        {
            std::lock_guard lock(impl_->mutex);
            if (impl_->stopRequested) {
                impl_->stopRequested = false;
                return;
            }
        }
        runOnce(std::numeric_limits<double>::infinity());
    }
}

void RunLoop::stop() {
    std::lock_guard lock(impl_->mutex);
    impl_->stopRequested = true;
    impl_->notify();
}

bool RunLoop::runOnce(double maxWait) {
    {
        std::unique_lock lock(impl_->mutex);
        impl_->waitForWork(lock, maxWait);
        if (impl_->frameDue && *impl_->frameDue <= impl_->clock->now()) impl_->frameDue.reset();
        impl_->turnRequested = false;
        impl_->turning = std::this_thread::get_id();
        ++impl_->turnDepth;
    }
    const std::size_t ran = impl_->runQueued() + impl_->runTimed();
    impl_->workRun += ran;
    impl_->runObservers();
    {
        std::lock_guard lock(impl_->mutex);
        if (--impl_->turnDepth == 0) impl_->turning = {};
    }
    return ran > 0;
}

bool RunLoop::runUntil(const std::function<bool()>& predicate, double timeout) {
    using WallClock = std::chrono::steady_clock;
    const auto end = WallClock::now() + std::chrono::duration_cast<WallClock::duration>(
                                            std::chrono::duration<double>(std::max(timeout, 0.0)));
    while (!predicate()) {
        const double remaining = std::chrono::duration<double>(end - WallClock::now()).count();
        if (remaining <= 0) return false;
        runOnce(remaining);
    }
    return true;
}

void RunLoop::runUntilIdle() {
    for (;;) {
        const bool ran = runOnce();
        std::lock_guard lock(impl_->mutex);
        if (!ran && !impl_->dueLocked(impl_->clock->now())) return;
    }
}

std::shared_ptr<RunLoop::TurnObserver> RunLoop::addTurnObserver(Task observer) {
    auto token = std::make_shared<TurnObserver>(std::move(observer));
    std::lock_guard lock(impl_->mutex);
    impl_->observers.push_back(token);
    return token;
}

void RunLoop::setClock(std::shared_ptr<Clock> clock) {
    std::lock_guard lock(impl_->mutex);
    impl_->clock = clock ? std::move(clock) : std::make_shared<SystemClock>();
    impl_->notify();
}

Clock& RunLoop::clock() const {
    std::lock_guard lock(impl_->mutex);
    return *impl_->clock;
}

std::shared_ptr<Clock> RunLoop::sharedClock() const {
    std::lock_guard lock(impl_->mutex);
    return impl_->clock;
}

std::optional<double> RunLoop::nextDeadline() const {
    std::lock_guard lock(impl_->mutex);
    if (impl_->timed.empty()) return std::nullopt;
    return impl_->timed.begin()->first.first;
}

void RunLoop::runDue() {
    impl_->workRun += impl_->runQueued() + impl_->runTimed();
}

void RunLoop::setWakeUpHandler(Task handler) {
    // Swapped, so the previous handler is destroyed unlocked: what it owns may post as it goes.
    std::lock_guard lock(impl_->wakeUpMutex);
    impl_->wakeUpHandler.swap(handler);
}

std::optional<double> RunLoop::timeUntilNextWork() const {
    std::lock_guard lock(impl_->mutex);
    if (!impl_->queue.empty() || impl_->turnRequested) return 0.0;
    std::optional<double> next = impl_->frameDue;
    if (!impl_->timed.empty()) next = std::min(next.value_or(impl_->timed.begin()->first.first), impl_->timed.begin()->first.first);
    if (!next) return std::nullopt;
    return std::max(*next - impl_->clock->now(), 0.0);
}

void RunLoop::requestFrame() {
    // Asked on the main thread, before the host next asks how long to sleep: no wake-up needed.
    std::lock_guard lock(impl_->mutex);
    if (!impl_->frameDue) impl_->frameDue = impl_->clock->now() + kFrameInterval;
}

void RunLoop::requestTurn() {
    {
        std::lock_guard lock(impl_->mutex);
        if (impl_->turnRequested || impl_->turning == std::this_thread::get_id()) return;
        impl_->turnRequested = true;
        impl_->notify();
    }
    impl_->wakeHost();
}

bool RunLoop::isFrameRequested() const {
    std::lock_guard lock(impl_->mutex);
    return impl_->frameDue.has_value();
}

std::uint64_t RunLoop::workRun() const { return impl_->workRun; }

void RunLoop::reset() {
    std::deque<Task> queue;
    std::map<Impl::TimedKey, Task> timed;
    std::vector<std::weak_ptr<TurnObserver>> observers;
    Task wakeUpHandler;
    // Moved out and destroyed unlocked: dropped tasks may own objects whose destructors post.
    {
        std::lock_guard handlerLock(impl_->wakeUpMutex);
        wakeUpHandler.swap(impl_->wakeUpHandler);
    }
    std::lock_guard lock(impl_->mutex);
    queue.swap(impl_->queue);
    timed.swap(impl_->timed);
    observers.swap(impl_->observers);
    impl_->deadlines.clear();
    impl_->frameDue.reset();
    impl_->turnRequested = false;
    impl_->stopRequested = false;
}

bool RunLoop::isMainThread() const {
    return impl_->owner.load(std::memory_order_relaxed) == std::this_thread::get_id();
}

void RunLoop::adoptCurrentThread() {
    impl_->owner.store(std::this_thread::get_id(), std::memory_order_relaxed);
}

}  // namespace velk::base
