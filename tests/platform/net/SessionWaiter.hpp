#pragma once
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include <velk/net/URLSession.hpp>

namespace velk::testing {

// What one completion received, and where it ran.
struct TaskOutcome {
    std::optional<base::Data> data;
    std::optional<net::HTTPURLResponse> response;
    std::optional<base::Error> error;
    bool onCallbackQueue = false;
    std::thread::id thread;
};

// Hands out completions and waits for them on a condition variable (the session's threads deliver them).
// The completions share its state, so a late one never reaches a finished test.
class SessionWaiter {
public:
    explicit SessionWaiter(net::URLSession& session = net::URLSession::shared()) : session_(session) {}

    net::Completion completion() {
        // The queue outlives every completion it runs, even while its session is being destroyed.
        return [state = state_, &queue = session_.callbackQueue()](std::optional<base::Data> data,
                                                                  std::optional<net::HTTPURLResponse> response,
                                                                  std::optional<base::Error> error) {
            TaskOutcome outcome{std::move(data), std::move(response), std::move(error), queue.isCurrent(),
                                std::this_thread::get_id()};
            {
                std::lock_guard lock(state->mutex);
                state->outcomes.push_back(std::move(outcome));
            }
            state->changed.notify_all();
        };
    }

    // Waits until `count` completions have arrived in all; fails the test on a time-out.
    bool waitFor(std::size_t count, double seconds = 20) {
        std::unique_lock lock(state_->mutex);
        bool arrived = state_->changed.wait_for(lock, std::chrono::duration<double>(seconds),
                                                [&] { return state_->outcomes.size() >= count; });
        EXPECT_TRUE(arrived) << "only " << state_->outcomes.size() << " of " << count << " completions arrived";
        return arrived;
    }

    // Runs one task to its completion and returns what it received.
    TaskOutcome run(const std::shared_ptr<net::URLSessionTask>& task) {
        std::size_t before = count();
        task->resume();
        waitFor(before + 1);
        std::lock_guard lock(state_->mutex);
        return state_->outcomes.size() > before ? state_->outcomes[before] : TaskOutcome{};
    }

    TaskOutcome send(const net::URLRequest& request) { return run(session_.dataTask(request, completion())); }

    std::size_t count() const {
        std::lock_guard lock(state_->mutex);
        return state_->outcomes.size();
    }

    std::vector<TaskOutcome> outcomes() const {
        std::lock_guard lock(state_->mutex);
        return state_->outcomes;
    }

private:
    struct State {
        std::mutex mutex;
        std::condition_variable changed;
        std::vector<TaskOutcome> outcomes;
    };

    net::URLSession& session_;
    std::shared_ptr<State> state_ = std::make_shared<State>();
};

}  // namespace velk::testing
