#pragma once
#include <chrono>
#include <functional>
#include <memory>
#include <string>

namespace velk::base {

// A worker thread that runs tasks one at a time, in order. Destruction finishes queued tasks and joins.
class SerialQueue {
public:
    using Task = std::function<void()>;

    explicit SerialQueue(std::string name);
    ~SerialQueue();
    SerialQueue(const SerialQueue&) = delete;
    SerialQueue& operator=(const SerialQueue&) = delete;

    // How long the worker stays up for a task said to be coming.
    static constexpr std::chrono::milliseconds kExpectedWithin{3};

    void async(Task task);
    // Says a task is coming soon: the worker wakes now, while the task is being made, and waits for it awake
    // (for kExpectedWithin at most), so the task does not wait for a sleeping thread to wake.
    void expect();
    // Runs the task on the queue and waits for it (never call from the queue itself).
    void sync(const Task& task);
    bool isCurrent() const;
    const std::string& name() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace velk::base
